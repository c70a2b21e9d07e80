/*
 * Holds the records of one file in a list and moves them between it and a stream. Both reading
 * methods go through AddRecord, which keeps a file identifier at the head wherever it arrives. The
 * identifier can be read alone first and the rest later, or ReadAllRecords can take everything
 * into an empty list.
 */
#include "components/tfTaggedFile.h"

#include <new>

int tfTaggedFile::AddRecord(std::unique_ptr<tfTaggedRecord> record)
{
    if (!record)
        return tfResultNoMemory;
    try {
        if (record->IsFileIdentifier()) {
            // Only the head needs checking, because an identifier is added nowhere else. A refused
            // record is destroyed with the parameter.
            if (!m_records.empty() && m_records.front()->IsFileIdentifier())
                return tfResultSecondIdentifier;
            m_records.push_front(std::move(record));
        } else {
            m_records.push_back(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        return tfResultNoMemory;
    }
    return tfResultOk;
}

int tfTaggedFile::ReadFirstRecord(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    if (!m_records.empty())
        return tfResultNotEmpty;
    std::unique_ptr<tfTaggedRecord> record = tfReadTaggedRecord(stream);
    if (!record)
        return tfResultReadFailed;
    if (!record->IsFileIdentifier())
        return tfResultNotIdentifier;
    return AddRecord(std::move(record));
}

int tfTaggedFile::ReadAllRecords(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    // One record is allowed here: the identifier left by ReadFirstRecord.
    if (m_records.size() > 1)
        return tfResultNotEmpty;
    if (m_records.size() == 1 && !m_records.front()->IsFileIdentifier())
        return tfResultNotIdentifier;
    for (;;) {
        int code = tfResultOk;
        std::unique_ptr<tfTaggedRecord> record = tfReadTaggedRecord(stream, &code);
        if (!record) {
            // A clean end right after the identifier is a success; only an empty list reports
            // nothing.
            if (code == tfResultNothing)
                return m_records.empty() ? tfResultNothing : tfResultOk;
            return tfResultReadFailed;
        }
        if (const int added = AddRecord(std::move(record)); added != tfResultOk)
            return added;
    }
}

int tfTaggedFile::WriteAllRecords(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    if (m_records.empty())
        return tfResultNothing;
    for (const auto& record : m_records)
        if (const int result = record->Write(stream); result != tfResultOk)
            return result;
    return tfResultOk;
}
