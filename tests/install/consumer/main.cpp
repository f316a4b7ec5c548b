/*
 * Checks the installed library: parses a one-entry Map, prints the version and entry count, and
 * exits 1 unless there is exactly one entry.
 */
#include <merivant/ovk/Map_Type.h>
#include <merivant/ovk/OVKUtils.h>

#include <iostream>

int main() {
    Merivant::OVK::Map_Type map;
    map.fromXmlString("<Map><M K=\"a\">1</M></Map>", true);
    std::cout << Merivant::OVK::OVKUtils::getVersion() << " " << map.getM_List().size() << "\n";
    return map.getM_List().size() == 1 ? 0 : 1;
}
