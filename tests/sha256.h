// SHA-256 (FIPS 180-4), for checking the enumerator values independently of the generator.
#pragma once

#include <array>
#include <cstdint>
#include <string>

std::array<uint8_t, 32> sha256(const std::string& data);
