// Drives the program's own windows as a person does: menu commands posted through the main
// frame's routing, text typed into a form's fields and its buttons pressed, clicks in the 2D view.
// The program is the real one: its wxWidgets application runs the whole start-up (option
// library, language bundle, data folder, tool database, post-processors) in this process, with
// the XDG folders in a fresh home. File choosers are the only thing scripted: they answer the
// path a person would pick.
#pragma once
#include <wx/window.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/BramlexImportCommand.h"
#include "geometry/gePoint2.h"
#include "util/utMessagePresenter.h"

class BramlexCadDoc;
class MainFrame;
class vcCadViewWindow;

class RoadDriver {
public:
    // The command line the test binary was started with (wxWidgets takes its arguments).
    static void SetCommandLine(int argc, char** argv);

    RoadDriver();
    ~RoadDriver();
    RoadDriver(const RoadDriver&) = delete;
    RoadDriver& operator=(const RoadDriver&) = delete;

    // Points the XDG folders into home and starts the program; false when its start-up ended.
    bool Start(const std::filesystem::path& home);
    // Closes the job unsaved and ends the program.
    void Stop();

    MainFrame* Frame() const;
    BramlexCadDoc* Doc() const;
    vcCadViewWindow* View() const;

    // The menu item of the command is chosen (a command without one is posted as the toolbox's
    // icons post theirs); events then run until the program is idle.
    void Choose(int command);
    // Text typed into a form's field; a click on a form's button, radio button or check box.
    void Type(wxWindow* form, int id, const std::string& text);
    void Click(wxWindow* form, int id);
    // The entry of a choice box that reads text is picked; false when it has none.
    bool Pick(wxWindow* form, int id, const std::string& text);
    // A click on a check box that leaves it as on says.
    void Check(wxWindow* form, int id, bool on);
    // A left click in the 2D view at a point of the drawing, with Shift held when asked.
    void ClickDrawing(const gePoint2& at, bool shift = false);
    // A left click on a row of the toolpath list in the toolpath pane (the pane brought out of
    // its strip first, as a person clicks it open).
    void ClickToolpathRow(int row);
    // Runs the events the last step caused until the program's windows are idle.
    void Settle();
    bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60));

    // What the next file chooser answers: the import's and the frame's open and save choosers.
    void AnswerFileChooser(const std::filesystem::path& path) { m_chosen = path; }
    int FileChoosersShown() const { return m_choosersShown; }

    // How the tool database dialog is answered when a form opens it: in browse mode the entry of
    // this name is picked; in single-tool mode (editing the form's tool) the stepdown is typed
    // (when above 0). Either way OK is pressed. The dialog is the real one, on the user's database.
    void AnswerToolDialog(const std::wstring& toolName, double stepdown = 0.0);
    int ToolDialogsShown() const { return m_toolDialogs; }

    // The message boxes shown on the program's thread so far (answered with their default).
    std::vector<utMessageRecord> Boxes() const { return m_boxes.Shown(); }
    void SetBoxAnswers(utHeadlessMessagePresenter::Responder responder) { m_boxes.SetResponder(std::move(responder)); }

    // The main window as the screen shows it, saved as build/screenshots/<name>.
    void Screenshot(const std::string& name);

private:
    class Chooser : public BramlexFileChooser {
    public:
        explicit Chooser(RoadDriver& driver) : m_driver(driver) {}
        bool ChooseFileToOpen(wxWindow*, const std::wstring&, const std::wstring&, std::wstring& chosen) override;

    private:
        RoadDriver& m_driver;
    };
    std::wstring Choose(bool save);

    utHeadlessMessagePresenter m_boxes;
    std::unique_ptr<utScopedThreadMessagePresenter> m_boxesHere;
    Chooser m_chooser{*this};
    std::filesystem::path m_chosen;
    int m_choosersShown = 0;
    std::wstring m_toolName;
    double m_stepdown = 0.0;
    int m_toolDialogs = 0;
    bool m_started = false;
};

// Milliseconds since start.
double MillisecondsSince(std::chrono::steady_clock::time_point start);
