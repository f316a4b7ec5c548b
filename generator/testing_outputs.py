"""Outputs for the project's fuzz targets and hostile-input tests, made from the model.

  testing/ovk.dict         a libFuzzer dictionary: element and attribute names, JSON keys,
                           allowed values, identifier prefixes and the MicroMetaApp vocabulary
  testing/ovk_class_facts.h  X-macros of each class's kind, of every JSON key each class reads
                           and of the classes that nest themselves through their members

Nothing here changes what the library itself is made of.
"""

from __future__ import annotations

from model import Cls, Member, Model

# libFuzzer refuses dictionary entries longer than this.
DICT_MAX = 64


def _all_members(model: Model, cls: Cls) -> list[tuple[Cls, Member]]:
    """The members a class reads, its bases' first (the readers' order), with their owner."""
    return [(owner, m) for owner in model.read_chain(cls) for m in owner.members]


def json_keys(model: Model, cls: Cls) -> list[tuple[str, str]]:
    """(key, kind) of each JSON key the class's reader looks up, in reading order. The kinds
    name the reading paths: a plain or a value-type attribute, a child element (a text element
    whose JSON value is its text itself: text_child, or text_child_dump when any other value is
    kept as its JSON text), a list, a plain-valued element, the element's text, a reference's
    short form, a profile file's path, a choice."""
    if cls.kind not in ("element", "type"):
        return []
    out = []
    for owner, m in _all_members(model, cls):
        if m.kind == "text":
            out.append((m.json, "text"))
        elif m.kind == "choice":
            out.append((m.json, "choice"))
        elif m.kind == "attr":
            out.append((m.json, "attr" if m.plain else "value_attr"))
        elif m.kind in ("child", "list") and m.profile:
            out.append((m.json, "profile"))
        elif m.kind == "value":
            out.append((m.json, "value"))
        else:
            if m.short:
                out.append((m.short["key"], "short_form"))
            target = model.get(m.type)
            if m.kind == "child" and target.kind == "text_element" and target.entry.get("json_key") == "":
                out.append((m.json, "text_child_dump" if target.entry.get("json_other") == "dump" else "text_child"))
            else:
                out.append((m.json, m.kind))
    return out


def _member_edges(model: Model, cls: Cls) -> list[tuple[str, Member]]:
    """(class reached, member) for each element member of a class, its bases' included."""
    out = []
    for _, m in _all_members(model, cls):
        if m.kind in ("child", "list"):
            for t in (m.group or [m.type]):
                out.append((t, m))
    return out


def nesting_cycles(model: Model) -> list[tuple[Cls, list[tuple[str, str, str]]]]:
    """Classes that contain themselves through their element members: for each, the shortest
    path back to it as (element name, JSON key, member kind) steps. One cycle per class that starts one,
    elements only (a root the readers accept)."""
    out = []
    for cls in model.ordered():
        if cls.kind != "element" or not cls.root_check:
            continue
        # breadth-first search for the shortest way back to the class
        prev: dict[str, tuple[str, Member] | None] = {cls.name: None}
        frontier = [cls.name]
        found = None
        while frontier and not found:
            nxt = []
            for name in frontier:
                for target, m in _member_edges(model, model.get(name)):
                    if target == cls.name:
                        found = (name, m)
                        break
                    if target not in prev:
                        prev[target] = (name, m)
                        nxt.append(target)
                if found:
                    break
            frontier = nxt
        if not found:
            continue
        steps = []
        name, m = found
        target = cls.name
        while True:
            steps.insert(0, (_element_name(model, m, target), m.json, m.kind))
            if name == cls.name:
                break
            target = name
            name, m = prev[name]
        out.append((cls, steps))
    return out


def _element_name(model: Model, m: Member, target: str) -> str:
    if m.group:
        return model.get(target).xml_name
    if m.kind == "list":
        return m.xml or model.get(m.type).xml_name
    return m.xml


def class_kind(model: Model, cls: Cls) -> str:
    """The kind of a class, as its text is written and read: value (a bare value text),
    value_choice (a value held as character data), choice (elements without an enclosing one),
    or element (a document)."""
    if cls.is_value:
        return "value"
    if cls.kind == "choice":
        alts = cls.alternatives
        if not cls.is_list_choice and model.get(alts[0][1]).is_value:
            return "value_choice"
        return "choice"
    if cls.entry.get("rootless"):
        return "choice"
    return "element"


def class_facts_header(model: Model) -> str:
    out = ["// Generated by ovkgen from model/. Do not edit.\n",
           "// Not installed: for the project's own tests and fuzz targets.\n#pragma once\n\n",
           "// X(class, kind): how a class's text is written and read. value: the bare value text;\n"
           "// value_choice: a value held as character data of a document; choice: elements without an\n"
           "// enclosing one (empty when nothing is chosen); element: a document.\n",
           "#define OVK_FOR_EACH_CLASS_KIND(X) \\\n"]
    for cls in model.ordered():
        out.append(f"    X(Merivant::OVK::{cls.cpp}, {class_kind(model, cls)}) \\\n")
    out.append("\n")
    out += [
           "// X(class, \"key\", kind): each JSON key a class's reader looks up, its bases' first, in\n"
           "// reading order. The kinds: attr, value_attr, child, text_child (a text element whose JSON\n"
           "// value is its text), text_child_dump (the same, any other value kept as its JSON text),\n"
           "// list, value, text, short_form, profile, choice.\n",
           "#define OVK_FOR_EACH_JSON_KEY(X) \\\n"]
    for cls in model.ordered():
        for key, kind in json_keys(model, cls):
            out.append(f"    X(Merivant::OVK::{cls.cpp}, {_c(key)}, {kind}) \\\n")
    out.append("\n")
    out.append("// X(class): the text elements whose JSON value, when it is not a text, is kept as its\n"
               "// compact JSON text.\n"
               "#define OVK_FOR_EACH_DUMPED_TEXT(X) \\\n")
    for cls in model.ordered():
        if cls.kind == "text_element" and cls.entry.get("json_other") == "dump":
            out.append(f"    X(Merivant::OVK::{cls.cpp}) \\\n")
    out.append("\n")
    out.append("// X(class, \"elements\", \"keys\", \"kinds\"): a class that contains itself through its members,\n"
               "// and the way back to it: the element names, the JSON keys and the members' kinds (child or\n"
               "// list), each separated by blanks.\n"
               "#define OVK_FOR_EACH_NESTING_CYCLE(X) \\\n")
    for cls, steps in nesting_cycles(model):
        elems, keys, kinds = (" ".join(step[i] for step in steps) for i in range(3))
        out.append(f"    X(Merivant::OVK::{cls.cpp}, {_c(elems)}, {_c(keys)}, {_c(kinds)}) \\\n")
    out.append("\n")
    return "".join(out)


def _c(s: str) -> str:
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def fuzz_dictionary(model: Model) -> str:
    elements: set[str] = set()
    attributes: set[str] = set()
    keys: set[str] = set()
    values: set[str] = set()
    for cls in model.ordered():
        if cls.kind in ("element", "type", "text_element"):
            elements.add(cls.xml_name)
        values.update(cls.entry.get("allowed", []))
        if cls.entry.get("kind_word"):
            values.add(cls.entry["kind_word"] + ":")
        for key, _ in json_keys(model, cls):
            keys.add(key)
        if cls.kind == "text_element" and cls.entry.get("json_key"):
            keys.add(cls.entry["json_key"])
        for m in cls.members:
            if m.kind == "attr":
                attributes.add(m.xml)
                values.update(m.allowed)
            elif m.kind in ("child", "value"):
                elements.add(m.xml)
            elif m.kind == "list" and not m.group:
                elements.add(m.xml or model.get(m.type).xml_name)
            if m.short:
                values.add(m.short["prefix"])
    for _, t in model.imports:
        keys.update(["ID", "Schema_ID", t["stand"]["key"], t["components"]])
        values.add(t["id_prefix"])
        for spec in t["lists"].values():
            values.add(spec["prefix"])
        for kind in list(t["kinds"]) + list(t["stand"]["kinds"]):
            values.add(kind + ".json")
    tokens: list[str] = []
    tokens += [f"<{e}" for e in sorted(elements)] + [f"</{e}>" for e in sorted(elements)]
    tokens += [f' {a}="' for a in sorted(attributes)]
    tokens += [f'"{k}":' for k in sorted(keys)]
    tokens += [f'"{v}"' for v in sorted(values)] + sorted(values)
    tokens += ['<?xml version="1.0"?>', "/>", "<![CDATA[", "]]>", "<!--", "-->", "&amp;", "&#13;", "&#x0;",
               "true", "false", "null", "{}", "[]", "1e-45", "-0", "2147483648", "1e39"]
    out = ["# libFuzzer dictionary, generated by ovkgen from model/. Do not edit.\n"]
    seen = set()
    for t in tokens:
        word = _dict_word(t)
        if not t or t in seen or len(t.encode("utf-8")) > DICT_MAX:
            continue
        seen.add(t)
        out.append(f"{word}\n")
    return "".join(out)


def _dict_word(s: str) -> str:
    """A dictionary entry: printable ASCII as it is but for quote and backslash, other bytes
    as \\xNN."""
    out = []
    for b in s.encode("utf-8"):
        ch = chr(b)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= b < 0x7F:
            out.append(ch)
        else:
            out.append(f"\\x{b:02X}")
    return '"' + "".join(out) + '"'
