// Korvalo: one run is one lock period (see LockApp).

#include "app/core/LockApp.h"

int main()
{
    kv::LockApp app;
    return app.run();
}
