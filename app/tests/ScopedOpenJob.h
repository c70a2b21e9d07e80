// An open job as the application lists it, for the code that acts only while a job is open.
#pragma once
#include <string>
#include <utility>

#include "app/BramlexApp.h"

class ScopedOpenJob : public BramlexDocument {
public:
    explicit ScopedOpenJob(std::wstring title = L"job") : m_title(std::move(title))
    {
        GetBramlexApp().AddOpenDocument(this);
    }
    ~ScopedOpenJob() override { GetBramlexApp().RemoveOpenDocument(this); }
    bool IsModified() const override { return false; }
    void SetModifiedFlag(bool) override {}
    std::wstring GetTitle() const override { return m_title; }
    bool SaveFile() override { return true; }
    void OnCloseDocument() override {}

private:
    std::wstring m_title;
};
