// A product option library of an older edition: it answers integer options only.
extern "C" __attribute__((visibility("default"))) int GetOptionInt(const wchar_t*, int defaultValue)
{
    return defaultValue;
}
