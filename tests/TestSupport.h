// Helpers shared by the tests.
#pragma once

#include <merivant/ovk/MerivantOVKException.h>
#include <merivant/ovk/MerivantOVKValidationException.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ovktest {

inline const std::string kDecl = "<?xml version=\"1.0\"?>\n";

// The message of the exception of type E that `f` raises; fails the test when it raises
// nothing or another type.
template <class E>
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception type " << typeid(e).name() << ": " << e.what();
        return "<wrong exception>";
    }
    ADD_FAILURE() << "no exception raised";
    return "<no exception>";
}

// A fresh directory for file tests, removed at the end.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/ovktest-XXXXXX";
        m_path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The type names of objects, in order: for the getChildren and getSubElements lists.
template <class Objects>
std::vector<std::string> typeNames(const Objects& objects) {
    std::vector<std::string> out;
    for (const auto& o : objects) out.push_back(o->getTypeName());
    return out;
}

// A new value object holding `text`, set with the check.
template <class T>
std::shared_ptr<T> value(const std::string& text) {
    auto v = std::make_shared<T>();
    v->set(text, true);
    return v;
}

// A new value object holding `text`, set without the check.
template <class T>
std::shared_ptr<T> uncheckedValue(const std::string& text) {
    auto v = std::make_shared<T>();
    v->set(text, false);
    return v;
}

// A new numeric value object holding `n`, set with the check.
template <class T, class V>
std::shared_ptr<T> number(V n) {
    auto v = std::make_shared<T>();
    v->set(n, true);
    return v;
}

// A value type's allowed values, in the order the set iterates them.
template <class T>
std::vector<std::string> values() {
    return std::vector<std::string>(T::getAllowedValues().begin(), T::getAllowedValues().end());
}

// The message of the JSON library's type error that `f` raises.
inline std::string typeError(const std::function<void()>& f) {
    try {
        f();
    } catch (const nlohmann::json::type_error& e) {
        return e.what();
    }
    return "<no type error>";
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace ovktest
