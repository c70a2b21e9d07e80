// The first-job test runs the program's own wxWidgets application, started by the test itself
// as the program's main starts it.
#include <gtest/gtest.h>
#include <wx/app.h>

#include "app/BramlexGuiApp.h"
#include "app/BramlexStatics.h"
#include "app/tests/RoadDriver.h"

wxIMPLEMENT_APP_NO_MAIN(BramlexGuiApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    BramlexConstructStatics();
    RoadDriver::SetCommandLine(argc, argv);
    return RUN_ALL_TESTS();
}
