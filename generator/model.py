"""Loads the declarative model and derives every name the generated code uses.

The vocabulary is described in model/README.md. This module turns the TOML entries into
Cls and Member objects with every default filled in (element names, message names, JSON
keys, sub-element orders), and checks the model for mistakes before anything is written.
"""

from __future__ import annotations

import glob
import hashlib
import os
import re
import tomllib
from dataclasses import dataclass, field

PLAIN = {"string": "std::string", "float": "float", "int": "int", "long": "long long",
         "bool": "bool", "double": "double"}

CLASS_KINDS = ("text", "number", "element", "type", "choice", "text_element")

# The own pattern of an identifier class whose kind word is K.
KIND_PATTERN = r"(urn:lsid:([\w\-\.]+\.[\w\-\.]+)+:{k}:\S+)|({k}:\S+)"

CLASS_KEYS = {
    "common": {"name", "base", "xml", "message", "message_json", "type_name", "children"},
    "text": {"allowed", "pattern", "check", "copies"},
    "number": {"value", "range"},
    "element": {"members", "required_in", "root_check", "subelements", "inherit_subelements", "json_null",
                "content", "rootless"},
    "choice": {"alternatives", "try", "items", "read_order", "entries", "skip"},
    "text_element": {"allowed", "pattern", "json_key", "json_other"},
}
CLASS_KEYS["type"] = CLASS_KEYS["element"]


class ModelError(Exception):
    pass


def enumerator_name(cls_name: str) -> str:
    s = cls_name.replace("::", "_")
    s = re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", s)
    s = re.sub(r"(?<=[A-Z])(?=[A-Z][a-z])", "_", s)
    return s.upper()


def enumerator_value(cls_name: str) -> int:
    digest = hashlib.sha256(cls_name.replace("::", "_").encode("ascii")).digest()
    return int.from_bytes(digest[-3:], "big")


@dataclass
class Member:
    kind: str                  # attr | child | value | list | text
    name: str                  # the member name: accessors are set<name>, get<name> ...
    type: str                  # plain type keyword or class name (item class for lists)
    xml: str = ""              # attribute or element name in XML
    json: str = ""             # key in JSON
    required: bool = False
    default: str | None = None
    allowed: list[str] = field(default_factory=list)
    json_only: bool = False    # a list read from JSON only: never written, emptied by the XML reader
    short: dict | None = None  # the JSON short form of a reference member: {key, prefix}
    profile: bool = False      # JSON gives a file annotation as the path of its file
    group: list[str] = field(default_factory=list)       # a group list's classes, in writing order
    read_order: list[str] = field(default_factory=list)  # ... and in reading order
    write_before: str | None = None  # written just before that member, though read in its own place

    @property
    def plain(self) -> bool:
        return self.type in PLAIN

    @property
    def cpp_type(self) -> str:
        return PLAIN.get(self.type, self.type)


@dataclass
class Cls:
    name: str
    kind: str                  # text | number | element | type
    file: str                  # model file, relative to the model directory's parent
    layout: str
    entry: dict
    base: str | None = None
    members: list[Member] = field(default_factory=list)
    children: list[str] = field(default_factory=list)
    subelements: list[str] | None = None
    nested: list["Cls"] = field(default_factory=list)
    mma: dict | None = None    # the MicroMetaApp import this class offers, checked and filled in

    # ---- names
    @property
    def outer(self) -> str | None:
        return self.name.rsplit("::", 1)[0] if "::" in self.name else None

    @property
    def top(self) -> str:
        return self.name.split("::", 1)[0]

    @property
    def short(self) -> str:
        return self.name.rsplit("::", 1)[-1]

    @property
    def is_value(self) -> bool:
        return self.kind in ("text", "number", "identifier")

    @property
    def own_pattern(self) -> str:
        """An identifier class's own pattern; empty when it checks LSID_Type's alone."""
        return self.entry.get("pattern", "")

    @property
    def xml_name(self) -> str:
        if "xml" in self.entry:
            return self.entry["xml"]
        if self.outer:
            return self.short[len("Inline"):] if self.short.startswith("Inline") else self.short
        if self.is_value or self.kind == "type":
            return self.name[:-5] if self.name.endswith("_Type") else self.name
        return self.name

    @property
    def type_name(self) -> str:
        if "type_name" in self.entry:
            return self.entry["type_name"]
        if self.is_value:
            return self.name[:-5] if self.name.endswith("_Type") else self.name
        if self.kind == "text_element":
            return self.short
        return self.name

    @property
    def json_name(self) -> str:
        """The name in the class's JSON parse messages."""
        if "message_json" in self.entry:
            return self.entry["message_json"]
        if self.kind == "text_element":
            return self.name
        return self.msg_name

    @property
    def msg_name(self) -> str:
        """The name in the class's parse messages."""
        if "message" in self.entry:
            return self.entry["message"]
        if self.is_value:
            return self.name
        if self.outer:
            return f"{self.outer}::{self.xml_name}"
        return self.xml_name

    @property
    def required_in(self) -> str:
        """The element named by the class's required-attribute messages."""
        if "required_in" in self.entry:
            return self.entry["required_in"]
        return self.short if self.outer else self.xml_name

    @property
    def root_check(self) -> bool:
        return self.entry.get("root_check", self.kind == "element" and not self.entry.get("rootless"))

    @property
    def alternatives(self) -> list[tuple[str, str]]:
        """A choice's alternatives or item kinds in union order: (operation name, class)."""
        out = []
        for a in self.entry.get("alternatives", self.entry.get("items", [])):
            out.append((a["name"], a["type"]) if isinstance(a, dict) else (None, a))
        return out

    @property
    def is_list_choice(self) -> bool:
        return "items" in self.entry

    @property
    def enumerator(self) -> str:
        return enumerator_name(self.name)

    @property
    def cpp(self) -> str:
        return self.name

    @property
    def text_member(self) -> Member | None:
        return next((m for m in self.members if m.kind == "text"), None)


class Model:
    def __init__(self, root: str):
        self.root = os.path.abspath(root)
        self.registry: list[str] = []
        self.classes: dict[str, Cls] = {}
        self.files: list[str] = []
        self.imports: list[tuple[str, dict]] = []  # (model file, [micrometaapp] table)

    # ---- queries
    def top_level(self) -> list[Cls]:
        return [c for c in self.ordered() if c.outer is None]

    def ordered(self) -> list[Cls]:
        return [self.classes[n] for n in self.registry if n in self.classes]

    def get(self, name: str) -> Cls:
        return self.classes[name]

    def has(self, name: str) -> bool:
        return name in self.classes

    def value_base(self, cls: Cls) -> bool:
        """An element whose text is its value-type base's value: no base merge, the base's
        set and get serve the text."""
        return cls.base is not None and self.classes[cls.base].is_value and not cls.is_value

    def chain(self, cls: Cls) -> list[Cls]:
        out = []
        c = cls
        while c.base:
            c = self.classes[c.base]
            out.append(c)
        return out

    def read_chain(self, cls: Cls) -> list[Cls]:
        """The classes whose members the readers of `cls` read, the bases first: each class's
        base is read before it unless its text is that value-type base's value."""
        out = [cls]
        while out[0].base and not self.value_base(out[0]):
            out.insert(0, self.classes[out[0].base])
        return out

    def subelements(self, cls: Cls) -> list[str]:
        """The classes of the class's own getSubElements part, in order: given with the class, or
        one per element member in member order."""
        if cls.subelements is not None:
            return [n for n in cls.subelements if n in self.classes]
        out = []
        for m in cls.members:
            if m.kind in ("child", "list", "choice"):
                out.append(m.type)
        return out

    def id_key(self, name: str) -> str:
        """The JSON key of a reference class's identifier: its (or its base's) one attribute."""
        c = self.classes[name]
        while c:
            for m in c.members:
                if m.kind == "attr":
                    return m.json
            c = self.classes.get(c.base) if c.base else None
        return "ID"

    def inherits_subelements(self, cls: Cls) -> bool:
        return cls.base is not None and cls.entry.get("inherit_subelements", True)

    def children(self, cls: Cls) -> list[str]:
        return [n for n in cls.children if n in self.classes]


def _fail(where: str, msg: str) -> None:
    raise ModelError(f"{where}: {msg}")


def _member(cls_name: str, where: str, d: dict) -> Member:
    kinds = [k for k in ("attr", "child", "value", "list", "text", "choice") if k in d]
    if len(kinds) != 1:
        _fail(where, f"member of {cls_name} must have exactly one of attr/child/value/list/text/choice: {d}")
    kind = kinds[0]
    name = d[kind]
    known = {"attr", "child", "value", "list", "text", "choice", "type", "item", "xml", "json", "required",
             "default", "allowed", "json_only", "short", "profile", "group", "read_order", "write_before"}
    unknown = set(d) - known
    if unknown:
        _fail(where, f"{cls_name}.{name}: unknown keys {sorted(unknown)}")
    if kind == "list":
        if "item" not in d:
            _fail(where, f"{cls_name}.{name}: a list names its item class")
        if not name.endswith("_List"):
            _fail(where, f"{cls_name}.{name}: a list member's name ends in _List")
        m = Member(kind, name, d["item"], xml=d.get("xml", ""), json=d.get("json", name[: -len("_List")]),
                   json_only=d.get("json_only", False))
        if "group" in d:
            m.group = list(d["group"])
            m.read_order = list(d.get("read_order", m.group))
            if sorted(m.read_order) != sorted(m.group) or len(set(m.group)) != len(m.group):
                _fail(where, f"{cls_name}.{name}: read_order names each class of the group once")
            if "xml" in d:
                _fail(where, f"{cls_name}.{name}: a group's items keep their own element names")
    elif kind == "text":
        m = Member(kind, name, "string", json=d.get("json", "#text"))
    elif kind == "choice":
        m = Member(kind, name, d["type"], json=d.get("json", name))
    else:
        if "type" not in d:
            _fail(where, f"{cls_name}.{name}: a member names its type")
        m = Member(kind, name, d["type"], xml=d.get("xml", name), json=d.get("json", d.get("xml", name)),
                   required=d.get("required", False), default=d.get("default"), allowed=d.get("allowed", []))
    if "read_order" in d and "group" not in d:
        _fail(where, f"{cls_name}.{name}: read_order belongs to a group list")
    m.write_before = d.get("write_before")
    if m.allowed and kind != "attr":
        _fail(where, f"{cls_name}.{name}: only attributes have allowed values")
    if "short" in d:
        if kind not in ("child", "list"):
            _fail(where, f"{cls_name}.{name}: only reference members have a short form")
        sf = d["short"]
        sf = {"prefix": sf} if isinstance(sf, str) else dict(sf)
        if set(sf) - {"key", "prefix"} or "prefix" not in sf:
            _fail(where, f"{cls_name}.{name}: short = \"<prefix>\" or {{ key, prefix }}")
        sf.setdefault("key", m.json[:-3] if m.json.endswith("Ref") else m.json)
        m.short = sf
    if d.get("profile"):
        if kind not in ("child", "list"):
            _fail(where, f"{cls_name}.{name}: only file-annotation members have the profile-file form")
        m.profile = True
    if m.json_only and kind != "list":
        _fail(where, f"{cls_name}.{name}: only lists are JSON-only")
    if kind == "value" and m.type not in PLAIN:
        _fail(where, f"{cls_name}.{name}: a plain-valued element has a plain type")
    return m


REFERENCE_KEYS = {"id", "required", "attr", "base", "leaves", "children"}


def _reference_entries(where: str, name: str, spec) -> list[tuple[str, dict]]:
    """A reference line: the class, derived from Reference_Type unless `base` says otherwise,
    with one identifier attribute (`attr`, "ID" by default, of class `id`, required unless
    `required = false`); `leaves` are element classes that derive from it and add nothing."""
    if isinstance(spec, str):
        spec = {"id": spec}
    if not isinstance(spec, dict) or set(spec) - REFERENCE_KEYS:
        _fail(where, f"{name}: a reference is its identifier class or a table of {sorted(REFERENCE_KEYS)}")
    entry = {"base": spec.get("base", "Reference_Type"), "children": spec.get("children", [])}
    if "id" in spec:
        entry["members"] = [{"attr": spec.get("attr", "ID"), "type": spec["id"],
                             "required": spec.get("required", True)}]
    out = [(name, entry)]
    for leaf in spec.get("leaves", []):
        out.append((leaf, {"base": name}))
    return out


def load_model(root: str) -> Model:
    model = Model(root)
    reg = tomllib.load(open(os.path.join(root, "registry.toml"), "rb"))
    model.registry = reg["classes"]
    registered = set(model.registry)
    rel_root = os.path.dirname(model.root)

    for path in sorted(glob.glob(os.path.join(root, "[0-9][0-9]-*.toml"))):
        rel = os.path.relpath(path, rel_root)
        model.files.append(path)
        data = tomllib.load(open(path, "rb"))
        layout = data.get("layout")
        if not layout:
            _fail(rel, "names its layout directory")
        for kind in CLASS_KINDS:
            for entry in data.get(kind, []):
                name = entry.get("name")
                if not name:
                    _fail(rel, f"a [[{kind}]] entry without name")
                if name in model.classes:
                    _fail(rel, f"{name} is declared twice")
                if name not in registered:
                    _fail(rel, f"{name} is not in registry.toml")
                unknown = set(entry) - CLASS_KEYS["common"] - CLASS_KEYS[kind]
                if unknown:
                    _fail(rel, f"{name}: unknown keys {sorted(unknown)}")
                if entry.get("json_null", "read") not in ("read", "stop"):
                    _fail(rel, f"{name}: json_null is 'read' or 'stop'")
                if entry.get("json_other", "error") not in ("error", "dump"):
                    _fail(rel, f"{name}: json_other is 'error' or 'dump'")
                cls = Cls(name, kind, rel, layout, entry, base=entry.get("base"),
                          children=entry.get("children", []), subelements=entry.get("subelements"))
                cls.members = [_member(name, rel, m) for m in entry.get("members", [])]
                model.classes[name] = cls
        for name, spec in data.get("references", {}).items():
            for entry_name, entry in _reference_entries(rel, name, spec):
                kind = "type" if entry_name.endswith("_Type") else "element"
                if entry_name in model.classes:
                    _fail(rel, f"{entry_name} is declared twice")
                if entry_name not in registered:
                    _fail(rel, f"{entry_name} is not in registry.toml")
                cls = Cls(entry_name, kind, rel, layout, entry, base=entry.get("base"),
                          children=entry.get("children", []))
                cls.members = [_member(entry_name, rel, m) for m in entry.get("members", [])]
                model.classes[entry_name] = cls
        if "micrometaapp" in data:
            model.imports.append((rel, data["micrometaapp"]))
        for name, spec in data.get("identifiers", {}).items():
            if name in model.classes:
                _fail(rel, f"{name} is declared twice")
            if name not in registered:
                _fail(rel, f"{name} is not in registry.toml")
            if isinstance(spec, dict) and set(spec) == {"pattern"}:
                entry = {"pattern": spec["pattern"]}
            elif spec == "generic only":
                entry = {}
            elif isinstance(spec, str) and re.fullmatch(r"[A-Za-z]+", spec):
                entry = {"pattern": KIND_PATTERN.format(k=spec), "kind_word": spec}
            else:
                _fail(rel, f"{name}: a kind word, {{ pattern = ... }} or \"generic only\"")
            model.classes[name] = Cls(name, "identifier", rel, layout, entry, base="LSID_Type")

    _check(model)
    for rel, table in model.imports:
        _check_import(model, rel, table)
    return model


def _id_member(model: Model, name: str) -> Member | None:
    """The attribute ID of a class or of the nearest base that declares it."""
    c = model.classes.get(name)
    while c:
        for m in c.members:
            if m.kind == "attr" and m.name == "ID":
                return m
        c = model.classes.get(c.base) if c.base else None
    return None


def _check_import(model: Model, rel: str, t: dict) -> None:
    """The MicroMetaApp table: every class, list, identifier class and setter it names must fit
    the instrument it fills."""
    known = {"class", "id_prefix", "stand", "components", "lists", "kinds"}
    if set(t) - known or not known <= set(t):
        _fail(rel, f"[micrometaapp] has the keys {sorted(known)}")
    cls = model.classes.get(t["class"])
    if not cls or cls.kind != "element":
        _fail(rel, f"[micrometaapp]: {t['class']} is not a declared element")
    members = {m.name: m for m in cls.members}
    lists = {}
    for name, spec in t["lists"].items():
        m = members.get(name)
        if not m or m.kind != "list":
            _fail(rel, f"[micrometaapp]: {name} is not a list of {cls.name}")
        if set(spec) != {"prefix", "id", "setter"}:
            _fail(rel, f"[micrometaapp]: {name} gives prefix, id and setter")
        idm = _id_member(model, spec["setter"])
        if not _derives(model, spec["id"], "LSID_Type") or not idm or idm.type != spec["id"]:
            _fail(rel, f"[micrometaapp]: {spec['setter']} holds no ID of class {spec['id']}")
        lists[name] = dict(spec, add=f"addTo{name}", accepts=m.group or [m.type])

    def kind(where: str, k: str, built: str, lst: str) -> dict:
        if lst not in lists:
            _fail(rel, f"[micrometaapp]: {where} {k}: {lst} has no prefix, id and setter")
        if built not in lists[lst]["accepts"] or not _derives(model, built, lists[lst]["setter"]):
            _fail(rel, f"[micrometaapp]: {where} {k}: {lst} does not write {built}")
        return {"kind": k, "class": built, **lists[lst]}

    stand = t["stand"]
    if set(stand) != {"key", "base", "kinds", "list"} or stand["base"] not in model.classes:
        _fail(rel, "[micrometaapp]: the stand gives key, base, kinds and list")
    stands = [kind("stand", k, k, stand["list"]) for k in stand["kinds"]]
    kinds = []
    for k, spec in t["kinds"].items():
        built, lst = (k, spec) if isinstance(spec, str) else spec
        kinds.append(kind("kind", k, built, lst))
    cls.mma = {"id_prefix": t["id_prefix"], "id": members["ID"].type, "stand_key": stand["key"],
               "stand_base": stand["base"], "stands": stands, "components": t["components"], "kinds": kinds}


def _derives(model: Model, name: str, base: str) -> bool:
    while name and name != base:
        name = model.classes[name].base if name in model.classes else None
    return name == base


def _check(model: Model) -> None:
    for cls in model.classes.values():
        where = cls.file
        if cls.outer:
            if cls.outer not in model.classes:
                _fail(where, f"{cls.name}: its outer class {cls.outer} is not declared")
            model.classes[cls.outer].nested.append(cls)
        if cls.base and cls.base not in model.classes:
            _fail(where, f"{cls.name}: base {cls.base} is not declared")
        for m in cls.members:
            if m.kind in ("child", "list", "choice") and m.type not in model.classes:
                _fail(where, f"{cls.name}.{m.name}: class {m.type} is not declared")
            if m.kind == "choice" and model.classes[m.type].kind != "choice":
                _fail(where, f"{cls.name}.{m.name}: {m.type} is not a choice class")
            if m.kind == "attr" and not m.plain:
                if m.type not in model.classes or not model.classes[m.type].is_value:
                    _fail(where, f"{cls.name}.{m.name}: {m.type} is neither a plain type nor a value type")
                if m.allowed and model.classes[m.type].kind != "text":
                    _fail(where, f"{cls.name}.{m.name}: allowed values of a value-type attribute need a text type")
            if m.kind == "attr" and m.plain and m.allowed and m.type != "string":
                _fail(where, f"{cls.name}.{m.name}: only text attributes have allowed values")
            for g in m.group:
                if g not in model.classes:
                    _fail(where, f"{cls.name}.{m.name}: group class {g} is not declared")
                if not _derives(model, g, m.type):
                    _fail(where, f"{cls.name}.{m.name}: group class {g} does not derive from {m.type}")
        if cls.kind == "choice":
            values = [a for _, a in cls.alternatives if model.classes.get(a) and model.classes[a].is_value]
            if values and (len(cls.alternatives) != 1 or cls.is_list_choice):
                _fail(where, f"{cls.name}: a choice of a value has that one alternative")
            if cls.entry.get("entries") and not cls.is_list_choice:
                _fail(where, f"{cls.name}: entries belong to a choice of items")
            if cls.entry.get("skip") and cls.is_list_choice:
                _fail(where, f"{cls.name}: skip belongs to a choice of alternatives")
        if cls.entry.get("rootless") and cls.kind != "element":
            _fail(where, f"{cls.name}: only an element is rootless")
        names = [m.name for m in cls.members]
        for m in cls.members:
            if m.write_before and (m.write_before not in names or names.index(m.write_before) > names.index(m.name)):
                _fail(where, f"{cls.name}.{m.name}: write_before names an earlier member")
        for _, a in cls.alternatives:
            if a not in model.classes:
                _fail(where, f"{cls.name}: alternative {a} is not declared")
        if cls.kind == "choice":
            order = cls.entry.get("read_order" if cls.is_list_choice else "try", [])
            if sorted(order) != sorted(a for _, a in cls.alternatives):
                _fail(where, f"{cls.name}: the reading order names each alternative once")
        for n in cls.children + (cls.subelements or []):
            if n not in set(model.registry):
                _fail(where, f"{cls.name}: {n} is not in registry.toml")
    # The XML readers look each attribute name up once per element, for a class and its bases.
    for cls in model.classes.values():
        seen: dict[str, str] = {}
        for c in model.read_chain(cls):
            for m in c.members:
                if m.kind == "attr" and m.xml in seen:
                    _fail(cls.file, f"{cls.name}: attribute {m.xml} of {c.name} is also one of {seen[m.xml]}")
                if m.kind == "attr":
                    seen[m.xml] = c.name
    # nested classes in registry order
    for cls in model.classes.values():
        cls.nested.sort(key=lambda c: model.registry.index(c.name))
