// An open job as the application lists it, for the code that acts only while a job is open.
#pragma once
#include "app/BramlexApp.h"

class ScopedOpenJob : public BramlexDocument {
public:
    ScopedOpenJob() { GetBramlexApp().AddOpenDocument(this); }
    ~ScopedOpenJob() override { GetBramlexApp().RemoveOpenDocument(this); }
    bool IsModified() const override { return false; }
    void SetModifiedFlag(bool) override {}
    std::wstring GetTitle() const override { return L"job"; }
    bool SaveFile() override { return true; }
    void OnCloseDocument() override {}
};
