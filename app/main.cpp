#include <wx/app.h>

#include "app/BramlexGuiApp.h"

wxIMPLEMENT_APP_NO_MAIN(BramlexGuiApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
