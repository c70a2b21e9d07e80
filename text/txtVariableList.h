// The list of text variables of older files. A list read from a file owns its variables.
#pragma once
#include <vector>

#include "platform/CObject.h"
#include "text/txtVariable.h"

class txtVariableList : public CObject {
    DECLARE_SERIAL(txtVariableList)
public:
    txtVariableList();
    ~txtVariableList() override;
    txtVariableList(const txtVariableList&) = delete;
    txtVariableList& operator=(const txtVariableList&) = delete;

    // Version 1: owning flag, count, the variables.
    void Serialize(CArchive& ar) override;

    bool IsOwning() const { return m_owning; }
    void SetOwning(bool owning) { m_owning = owning; }
    // Takes the variable when the list is owning.
    void Add(txtVariable* variable) { m_variables.push_back(variable); }
    const std::vector<txtVariable*>& GetVariables() const { return m_variables; }

private:
    std::vector<txtVariable*> m_variables;
    bool m_owning = false;
};
