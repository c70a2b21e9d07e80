/*
 * Holds an ordered list of named objects that it owns. Storing writes a version, a count and then
 * a name and an object for each node. Loading appends through AddNode and does not clear nodes
 * already there.
 */
#include "util/utClassData.h"

#include "platform/CArchive.h"
#include "util/utParameterList.h"

IMPLEMENT_SERIAL(utClassData, CObject, 1)

namespace {
constexpr int32_t kClassDataVersion = 1;
}

void utClassData::AddNode(const std::wstring& name, CObject* object)
{
    // Duplicate names are kept; FindList passes over an earlier one whose object is null or not a
    // parameter list.
    m_nodes.push_back({name, std::unique_ptr<CObject>(object)});
}

utParameterList* utClassData::FindList(const std::wstring& name) const
{
    for (const Node& node : m_nodes) {
        if (utParameterNamesEqual(node.name, name) && node.object &&
            node.object->IsKindOf(RUNTIME_CLASS(utParameterList)))
            return static_cast<utParameterList*>(node.object.get());
    }
    return nullptr;
}

void utClassData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_nodes.size() > INT32_MAX)
            throw PersistError(L"utClassData::Serialize - too many nodes");
        ar << kClassDataVersion << static_cast<int32_t>(m_nodes.size());
        for (const Node& node : m_nodes) {
            ar << node.name;
            ar.WriteObject(node.object.get());
        }
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kClassDataVersion)
        throw PersistError(L"utClassData::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative node count");
    ar.CheckCount(static_cast<uint64_t>(count), 1 + 2);  // an empty narrow name and an object tag at least
    for (int32_t i = 0; i < count; ++i) {
        std::wstring name;
        ar >> name;
        bool created = false;
        CObject* obj = ar.ReadObject(RUNTIME_CLASS(utParameterList), &created);
        // With created still false, the object was read before and has an owner already; a second
        // unique_ptr would delete it twice.
        if (obj && !created)
            throw CArchiveException(CArchiveException::badIndex, "parameter list stored twice");
        AddNode(name, obj);
    }
}
