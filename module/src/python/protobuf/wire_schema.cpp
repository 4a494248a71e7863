/*
 * Test builds only: walks the message types depth-first from HeaderMessage into a dict from
 * message name to its list of field tuples, then lists every enumeration value. The messages dict
 * is the only shared state, and it is also the visited set. A message is entered before its
 * children are walked, so a message reachable along several paths, or from itself, is written
 * once. Every step returns false or null with the Python exception left set, and the first failure
 * stops the whole walk.
 */
#include "python/protobuf/wire_schema.hpp"

#ifdef QUENLITH_TEST_HOOKS

#include "model/protobuf/schema.hpp"

namespace quenlith::py {
namespace {

using namespace quenlith::model::protobuf;

// An enumerator with no case here yields "?" rather than an empty pointer.
const char* type_name(FieldType t) {
    switch (t) {
    case FieldType::Uint64: return "uint64";
    case FieldType::Enum: return "enum";
    case FieldType::String: return "string";
    case FieldType::Message: return "message";
    }
    return "?";
}

const char* label_name(Label l) {
    switch (l) {
    // A plain field writes an empty label, not "?".
    case Label::Single: return "";
    case Label::Optional: return "optional";
    case Label::Repeated: return "repeated";
    }
    return "?";
}

template <class Message>
bool add_message(PyObject* messages);

// Adds the messages that the fields hold.
template <class Owner, auto... Fields>
struct AddChildren {
    // The fold over && visits the fields' child messages in order and stops at the first failure,
    // so that failure's exception stays pending.
    static bool run(PyObject* messages) { return (add_message<child_of<Fields>>(messages) && ...); }
};

// Adds the message and, once, every message reachable from it.
template <class Message>
bool add_message(PyObject* messages) {
    // A field whose child_of is void holds no message, such as uint64 or string, so there is
    // nothing to add.
    if constexpr (std::is_void_v<Message>) {
        return true;
    } else {
        // The name is already present, so this message was reached before. Skipping it here ends
        // recursion on self-referring messages.
        if (PyDict_GetItemString(messages, Message::name)) return true;
        Ref fields(PyList_New(0));
        if (!fields) return false;
        for (const FieldInfo& f : Message::fields) {
            // The "z" code turns a null f.message into None, so scalar fields carry None as their
            // fifth item.
            Ref item(Py_BuildValue("(sIssz)", f.name, static_cast<unsigned>(f.number), type_name(f.type),
                                   label_name(f.label), f.message));
            if (!item || PyList_Append(fields.get(), item.get()) < 0) return false;
        }
        // This insert must come before the children are walked, or a cycle would recurse without
        // end.
        if (PyDict_SetItemString(messages, Message::name, fields.get()) < 0) return false;
        return Message::template with_fields<AddChildren>::run(messages);
    }
}

}  // namespace

PyObject* wire_schema_description() {
    Ref messages(PyDict_New());
    if (!messages || !add_message<HeaderMessage>(messages.get())) return nullptr;
    Ref enums(PyList_New(0));
    if (!enums) return nullptr;
    for (const EnumValue& v : kEnumValues) {
        Ref item(Py_BuildValue("(ssK)", v.enumeration, v.name, static_cast<unsigned long long>(v.number)));
        if (!item || PyList_Append(enums.get(), item.get()) < 0) return nullptr;
    }
    // "O" adds its own references, so the Refs still release theirs and the counts balance.
    return Py_BuildValue("{sOsO}", "messages", messages.get(), "enums", enums.get());
}

}  // namespace quenlith::py

#endif
