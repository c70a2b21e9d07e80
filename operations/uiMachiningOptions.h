// The program options the machining operations follow: whether a calculated toolpath gets a 2D
// preview, whether the 3D view and the simulation take the form's place after a calculation, and
// the product's named options. The application installs its own (uiSetMachiningOptions) while its
// main frame exists; without any the built-in values hold (both on, every product option at the
// default asked for), so the operations run headless in tests.
#pragma once
#include <string>

class uiMachiningOptions {
public:
    virtual ~uiMachiningOptions() = default;
    // The program option "Create2dToolpathPreviews".
    virtual bool Create2dToolpathPreviews() const { return true; }
    // The program option "SwapTo3dWhenCalcToolpath".
    virtual bool SwapTo3dWhenCalcToolpath() const { return true; }
    // A named option of the product ("QuickEngrave"); defaultValue when the product does not say.
    virtual bool GetProductOptionBool(const std::wstring& /*name*/, bool defaultValue) const { return defaultValue; }
};

// Null puts back the built-in values.
void uiSetMachiningOptions(const uiMachiningOptions* options);
const uiMachiningOptions& uiGetMachiningOptions();

// Installs options for the lifetime of the object and puts the previous ones back (tests).
class uiScopedMachiningOptions {
public:
    explicit uiScopedMachiningOptions(const uiMachiningOptions& options);
    ~uiScopedMachiningOptions();
    uiScopedMachiningOptions(const uiScopedMachiningOptions&) = delete;
    uiScopedMachiningOptions& operator=(const uiScopedMachiningOptions&) = delete;

private:
    const uiMachiningOptions* m_previous;
};
