/*
 * Keeps the chosen option numbers in the order they were added. SetOption looks before it adds, so
 * no number appears twice and erasing one entry switches the option off.
 */
#include "toolpath/mcSequencingData.h"

#include <algorithm>

mcSequencingData::~mcSequencingData() = default;

bool mcSequencingData::HasOption(int option) const
{
    return std::find(m_options.begin(), m_options.end(), option) != m_options.end();
}

void mcSequencingData::SetOption(int option, bool on)
{
    const auto it = std::find(m_options.begin(), m_options.end(), option);
    if (on && it == m_options.end())
        m_options.push_back(option);
    else if (!on && it != m_options.end())
        m_options.erase(it);
}
