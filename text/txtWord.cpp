/*
 * Builds, measures and stores one word as a list of characters it owns. AddChar keeps the list
 * either all spaces or free of them, which is why IsBlank can tell the two kinds apart.
 */
#include "text/txtWord.h"

#include <algorithm>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtRead.h"

IMPLEMENT_SERIAL(txtWord, CObject, 1)

txtWord::txtWord() = default;
txtWord::~txtWord() = default;

bool txtWord::IsBlank() const
{
    return !m_chars.empty() && std::all_of(m_chars.begin(), m_chars.end(), [](const auto& c) { return c->IsSpace(); });
}

bool txtWord::AddChar(txtChar* ch)
{
    // Ownership starts before the checks, so a refused character is deleted on return.
    std::unique_ptr<txtChar> owned(ch);
    if (!ch || !ch->GetGlyph())
        return false;
    // An empty word counts as not blank, so without the emptiness test a space could not start a
    // word.
    if (!m_chars.empty() && ch->IsSpace() != IsBlank())
        return false;
    m_chars.push_back(std::move(owned));
    return true;
}

double txtWord::GetTotalAdvance() const
{
    double sum = 0.0;
    for (const auto& c : m_chars)
        sum += c->GetTotalAdvance();
    return sum;
}

void txtWord::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(1) << static_cast<int32_t>(m_chars.size());
        for (const auto& c : m_chars)
            ar.WriteObject(c.get());
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"txtWord::Serialize - wrong version");
    const int32_t count = txtReadCount(ar, 2);
    for (int32_t i = 0; i < count; ++i) {
        txtChar* ch = txtReadOwned<txtChar>(ar, RUNTIME_CLASS(txtChar), "character");
        if (ch)
            m_chars.emplace_back(ch);
    }
}
