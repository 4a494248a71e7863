"""The description of the wire messages that the writer and the reader are built from (exposed by test
builds) against proto/quenlith.proto as protoc reads it: messages, field numbers, names, types and
labels, and the numbers of the enumerations."""
import pytest
from google.protobuf.descriptor import FieldDescriptor

from quenlith import _quenlith

PACKAGE = "quenlith.v1."

TYPES = {
    FieldDescriptor.TYPE_UINT64: "uint64",
    FieldDescriptor.TYPE_ENUM: "enum",
    FieldDescriptor.TYPE_STRING: "string",
    FieldDescriptor.TYPE_MESSAGE: "message",
}


@pytest.fixture(scope="module")
def described():
    if not hasattr(_quenlith, "_wire_schema"):
        pytest.fail("the module was built without the test hooks")
    return _quenlith._wire_schema


def short(full_name):
    assert full_name.startswith(PACKAGE)
    return full_name[len(PACKAGE):]


def all_messages(descriptors):
    for d in descriptors:
        yield d
        yield from all_messages(d.nested_types)


def field_of_file(f):
    if f.is_repeated:
        label = "repeated"
    elif f.containing_oneof is not None:  # a oneof member, or an explicit `optional`
        label = "optional"
    else:
        label = ""
    message = short(f.message_type.full_name) if f.message_type is not None else None
    return (f.name, f.number, TYPES.get(f.type, f"type {f.type}"), label, message)


def messages_of_file(pb):
    return {
        short(m.full_name): sorted(field_of_file(f) for f in m.fields)
        for m in all_messages(pb.DESCRIPTOR.message_types_by_name.values())
    }


def test_the_messages_are_those_of_the_schema_file(pb, described):
    ours = {name: sorted(fields) for name, fields in described["messages"].items()}
    theirs = messages_of_file(pb)
    assert sorted(ours) == sorted(theirs)
    for name in theirs:
        assert ours[name] == theirs[name], name


def enum_values_of_file(pb):
    values = {}
    for m in all_messages(pb.DESCRIPTOR.message_types_by_name.values()):
        for e in m.enum_types:
            for v in e.values:
                if v.number != 0:  # 0 is "not set" and never written
                    values[(short(e.full_name), v.name)] = v.number
    return values


def test_the_enumeration_numbers_are_those_of_the_schema_file(pb, described):
    theirs = enum_values_of_file(pb)
    ours = {}
    for enumeration, name, number in described["enums"]:
        assert ours.setdefault((enumeration, name), number) == number, (enumeration, name)
    assert ours == theirs

