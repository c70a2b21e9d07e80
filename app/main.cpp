#include <wx/app.h>

#include "app/BramlexGuiApp.h"
#include "app/BramlexStatics.h"

wxIMPLEMENT_APP_NO_MAIN(BramlexGuiApp);

int main(int argc, char** argv)
{
    BramlexConstructStatics();
    return wxEntry(argc, argv);
}
