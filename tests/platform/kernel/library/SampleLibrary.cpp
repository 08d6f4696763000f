// A device library for the loader's tests: one export, called by name.
extern "C" __attribute__((visibility("default"))) int AddNumbers(int first, int second)
{
    return first + second;
}
