// A settings record that keeps itself in a parameter object under keys of its own. The builders
// below the document write the settings of a toolpath through it and read them back, whatever
// record (the vector filter of the machining forms, say) lives above them.
#pragma once

class utParameterObject;

class utParameterRecord {
public:
    virtual ~utParameterRecord() = default;
    // False for no object; every key is written otherwise.
    virtual bool WriteParameters(utParameterObject* object) const = 0;
    // False, reading nothing, when the object holds no keys of the record.
    virtual bool ReadParameters(utParameterObject* object) = 0;

protected:
    utParameterRecord() = default;
    utParameterRecord(const utParameterRecord&) = default;
    utParameterRecord& operator=(const utParameterRecord&) = default;
};
