/*
 * Scans the arguments from left to right and decides whether the program runs or ends with a text
 * and an exit status. The first argument that settles the matter wins: after --help, --version or
 * an unknown option, nothing further is read. Files, the language switch and the toolkit's options
 * are passed over without being acted on. Nothing is printed here; text and status go back in the
 * answer.
 */
#include "app/BramlexCommandLine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#ifndef ZENTU_VERSION
#error "ZENTU_VERSION names the program's version (the build sets it from the project)"
#endif

namespace {
// The toolkit's own options, which it takes off the command line when it starts; those marked
// take a value, written after "=" or as the next argument.
struct ToolkitOption {
    std::string_view name;
    bool value;
};
constexpr std::array<ToolkitOption, 10> kToolkitOptions = {{
    {"--display", true},
    {"--class", true},
    {"--name", true},
    {"--gtk-module", true},
    {"--gdk-debug", true},
    {"--gdk-no-debug", true},
    {"--gtk-debug", true},
    {"--gtk-no-debug", true},
    {"--g-fatal-warnings", false},
    {"--sync", false},
}};

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string BaseName(const std::string& program)
{
    size_t slash = program.rfind('/');
    std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    // A program path ending in a slash leaves nothing after it, so a fixed name keeps the messages
    // readable.
    return name.empty() ? std::string("zentu") : name;
}

std::string HelpText(const std::string& name)
{
    return "Usage: " + name + " [OPTION]... [FILE]\n"
           "Zentu, toolpaths and machine files for CNC routers.\n"
           "\n"
           "Opens FILE: a job (.tsk), or a DXF, EPS, AI or PDF drawing into a new job.\n"
           "Zentu holds one job at a time: only the first file named is opened.\n"
           "\n"
           "Options:\n"
           "  --lang=CODE   show the program in the language CODE, three letters (ENU);\n"
           "                also written -lang=CODE or lang=CODE. Without it the setting\n"
           "                \"DefaultLanguage\" chooses, and else ENU\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n"
           "  --            every argument after it is a file, whatever its name\n"
           "\n"
           "The toolkit's options (--display=DISPLAY and the like) are taken too.\n";
}

// The toolkit option arg starts, and whether it takes the next argument as its value.
const ToolkitOption* FindToolkitOption(const std::string& arg, bool& valueFollows)
{
    for (const ToolkitOption& option : kToolkitOptions) {
        if (arg == option.name) {
            valueFollows = option.value;
            return &option;
        }
        // The '=' must come right after the name: "--display=:0" matches and carries its own
        // value, while "--displayx" does not match. An option without a value matches in its bare
        // form alone, so "--sync=1" is unknown.
        if (option.value && arg.size() > option.name.size() && arg.compare(0, option.name.size(), option.name) == 0 &&
            arg[option.name.size()] == '=') {
            valueFollows = false;
            return &option;
        }
    }
    return nullptr;
}
}  // namespace

BramlexCommandLineAnswer BramlexCheckCommandLine(const std::vector<std::string>& args, const std::string& program)
{
    const std::string name = BaseName(program);
    BramlexCommandLineAnswer answer;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--")
            break;  // the rest are files
        // A lone "-" counts as a file. The length test also guarantees that arg[1] exists further
        // down.
        if (arg.size() < 2 || arg[0] != '-')
            continue;  // a file, or the bare language switch
        if (arg == "--help" || arg == "-h") {
            answer.action = BramlexCommandLineAnswer::Help;
            answer.text = HelpText(name);
            answer.exitStatus = 0;
            return answer;
        }
        if (arg == "--version") {
            answer.action = BramlexCommandLineAnswer::Version;
            answer.text = std::string("Zentu ") + ZENTU_VERSION + "\n";
            answer.exitStatus = 0;
            return answer;
        }
        // One or two leading dashes are dropped and case is ignored, so "-LANG=enu" passes. This
        // holds for the language switch alone; "--HELP" is an unknown option.
        const std::string option = Lower(arg.substr(arg[1] == '-' ? 2 : 1));
        if (option.rfind("lang=", 0) == 0)
            continue;
        bool valueFollows = false;
        if (FindToolkitOption(arg, valueFollows)) {
            // Skips the value, so in "--name --help" the second word is not taken as a request for
            // help. When the value is missing at the end, the loop simply ends.
            if (valueFollows)
                ++i;
            continue;
        }
        // Only the first unknown option is named: the line stays one line.
        std::string shown;
        // Unprintable bytes, line breaks among them, become '?' so that the message cannot be
        // split.
        for (char c : arg)
            shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
        answer.action = BramlexCommandLineAnswer::Error;
        answer.text = name + ": unknown option '" + shown + "' (" + name + " --help lists the options)\n";
        answer.exitStatus = 2;
        return answer;
    }
    return answer;
}
