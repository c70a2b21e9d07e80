// A stored list of named parameter lists ("utClassData", schema 1): each node has a name and an
// owned object, written as an archive object and read back as a utParameterList.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/CObject.h"

class utParameterList;

class utClassData : public CObject {
    DECLARE_SERIAL(utClassData)
public:
    struct Node {
        std::wstring name;
        std::unique_ptr<CObject> object;
    };

    utClassData() = default;
    ~utClassData() override = default;
    utClassData(const utClassData&) = delete;
    utClassData& operator=(const utClassData&) = delete;

    // Takes ownership of object (which may be null).
    void AddNode(const std::wstring& name, CObject* object);
    size_t GetCount() const { return m_nodes.size(); }
    const Node& GetNode(size_t index) const { return m_nodes[index]; }
    // The list of the first node of that name (compared without regard to case), or null.
    utParameterList* FindList(const std::wstring& name) const;
    void RemoveAll() { m_nodes.clear(); }

    void Serialize(CArchive& ar) override;

private:
    std::vector<Node> m_nodes;
};
