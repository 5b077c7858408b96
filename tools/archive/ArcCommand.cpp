/*
 * Parses one command line into options and plain arguments, then packs, lists or extracts an
 * archive. Packing gathers paths, reads each file whole, builds the archive in memory and writes
 * it last. Listing and extracting both open the archive through OpenArchive and walk its entries
 * in index order. Names are CP932 inside the archive and UTF-8 on the command line and on disk, so
 * they are converted at each crossing. Exit status 0 means success, 1 a failed job and 2 a wrong
 * command line.
 */
#include "tools/archive/ArcCommand.h"

#include "engine/archive/CArchive.h"
#include "platform/file/FilePath.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/text/ShiftJis.h"
#include "tools/archive/ArcWriter.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <sstream>

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: arc pack [--stored] [--key KEY] OUT.arc INPUT...\n"
    "       arc list [--key KEY] ARCHIVE\n"
    "       arc extract [--key KEY] ARCHIVE FOLDER [NAME...]\n";

struct Options {
    bool stored = false;
    std::string key;
    std::vector<std::string> rest;
};

// Starts at 1 because args[0] is the command word. Options may stand anywhere after it; the other
// arguments keep their order in rest, where the commands read them by position.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::ostream& err)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--stored") {
            o.stored = true;
        } else if (args[i] == "--key") {
            // Steps onto the value, so the loop does not look at it again: in "--key --stored" the
            // key is the text "--stored".
            if (++i >= args.size()) {
                err << "arc: --key needs a value\n";
                return false;
            }
            o.key = args[i];
        } else if (args[i].rfind("--", 0) == 0) {
            err << "arc: unknown option " << args[i] << "\n";
            return false;
        } else {
            o.rest.push_back(args[i]);
        }
    }
    return true;
}

// Appends the files that one INPUT stands for, so several inputs add up in the order given. On
// false, files may already hold part of them; Pack then gives up as a whole.
bool CollectInputs(const std::string& input, std::vector<fs::path>& files, std::ostream& err)
{
    if (!input.empty() && input[0] == '@') {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!ReadFileBytes(input.substr(1), bytes, &error)) {
            err << "arc: list: " << error << "\n";
            return false;
        }
        std::istringstream list(std::string(bytes.begin(), bytes.end()));
        for (std::string line; std::getline(list, line);) {
            // getline removes only the newline, so a list with CRLF line ends would otherwise
            // leave a carriage return at the end of each path.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            // A list names files; a folder in it is a mistake, not a
            // wish for the folder's files.
            std::error_code ec;
            if (!fs::is_regular_file(line, ec)) {
                err << "arc: " << input.substr(1) << ": not a file: " << line << "\n";
                return false;
            }
            files.emplace_back(line);
        }
        return true;
    }
    std::error_code ec;
    if (fs::is_directory(input, ec)) {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(input, ec))
            if (e.is_regular_file())
                found.push_back(e.path());
        // A directory iterator gives no fixed order; sorting makes the same folder give the same
        // entry order on each run. Subfolders are not entered.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
        return !ec;
    }
    if (!fs::is_regular_file(input, ec)) {
        err << "arc: no such file or folder: " << input << "\n";
        return false;
    }
    files.emplace_back(input);
    return true;
}

// rest[0] is the archive to write and the others are inputs. The output is touched only after
// every input has been read and the archive built, so a bad input leaves an existing archive as it
// was.
int Pack(const Options& o, std::ostream& out, std::ostream& err)
{
    if (o.rest.size() < 2) {
        err << kUsage;
        return 2;
    }
    std::vector<fs::path> files;
    for (std::size_t i = 1; i < o.rest.size(); ++i)
        if (!CollectInputs(o.rest[i], files, err))
            return 1;

    // Reached when the inputs are valid but name no files, such as an empty folder or a list of
    // blank lines.
    if (files.empty()) {
        err << "arc: nothing to pack\n";
        return 1;
    }
    std::vector<ArcEntry> entries;
    for (const fs::path& file : files) {
        // Only the last part of the path goes into the archive: art/eye.bmp is stored as eye.bmp.
        const std::string utf8Name = file.filename().string();
        const auto name = sjis::FromUtf8(utf8Name);
        if (!name) {
            err << "arc: " << utf8Name << ": the name has no CP932 form\n";
            return 1;
        }
        ArcEntry e;
        e.name = *name;
        std::string error;
        if (!ReadFileBytes(file.string(), e.data, &error)) {
            err << "arc: " << error << "\n";
            return 1;
        }
        entries.push_back(std::move(e));
    }

    ArcOptions options;
    options.packed = !o.stored;
    options.key = o.key;
    std::string error;
    const auto bytes = BuildArchive(entries, options, &error);
    if (!bytes) {
        err << "arc: " << error << "\n";
        return 1;
    }
    if (!WriteFileBytes(o.rest[0], *bytes, &error)) {
        err << "arc: " << error << "\n";
        return 1;
    }
    out << o.rest[0] << ": " << entries.size() << " files, " << bytes->size() << " bytes\n";
    return 0;
}

// Opens through the engine's reader; its missing-file box becomes an error
// line here.
bool OpenArchive(CArchive& arc, const Options& o, std::ostream& err)
{
    // Declared before the sink, whose callback writes to it by reference, so it outlives the
    // callback. It stays empty when the reader shows no box, and the error line then leaves out
    // the brackets.
    std::string box;
    platform::ScopedMessageBoxSink sink([&](const std::string&, const std::string& text) {
        box = sjis::ToUtf8Lossy(text);
        while (!box.empty() && (box.back() == '\n' || box.back() == '\r'))
            box.pop_back();
    });
    arc.SetKey(o.key);
    const auto path = sjis::FromUtf8(o.rest[0]);
    if (!path || !arc.Open(*path)) {
        // One line: the reader's own words when it had some.
        err << "arc: cannot open " << o.rest[0] << (box.empty() ? "" : " (" + box + ")") << "\n";
        return false;
    }
    return true;
}

// The directory is looked up by folded name, so walking it directly would not follow the archive's
// own order. The pointers lead into the directory of arc, which must stay open and unchanged while
// they are used.
std::vector<const CArchive::Entry*> InIndexOrder(const CArchive& arc)
{
    std::vector<const CArchive::Entry*> entries;
    for (const auto& [key, e] : arc.GetDirectory())
        entries.push_back(&e);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->index < b->index; });
    return entries;
}

// Prints a summary line, then one line an entry with tabs between name, unpacked size, stored size
// and data offset. Names go through the lossy conversion, so a damaged name still gets a line.
int List(const Options& o, std::ostream& out, std::ostream& err)
{
    if (o.rest.size() != 1) {
        err << kUsage;
        return 2;
    }
    CArchive arc;
    if (!OpenArchive(arc, o, err))
        return 1;
    out << (arc.IsPacked() ? "packed" : "stored") << ", " << arc.GetCount() << " entries\n";
    for (const CArchive::Entry* e : InIndexOrder(arc))
        out << sjis::ToUtf8Lossy(e->name) << '\t' << e->size << '\t' << e->stored << '\t' << e->offset << '\n';
    return 0;
}

// Works in two passes: first it reports requested names that are absent, then it walks the index
// and writes what was asked for. Trouble with one entry sets the status to 1 and moves on to the
// next, so one bad entry does not cost the others.
int Extract(const Options& o, std::ostream& out, std::ostream& err)
{
    if (o.rest.size() < 2) {
        err << kUsage;
        return 2;
    }
    CArchive arc;
    if (!OpenArchive(arc, o, err))
        return 1;
    std::vector<std::string> wanted;
    for (std::size_t i = 2; i < o.rest.size(); ++i) {
        const auto name = sjis::FromUtf8(o.rest[i]);
        if (!name) {
            err << "arc: " << o.rest[i] << ": the name has no CP932 form\n";
            return 1;
        }
        // Folded the same way as the directory's keys, so the lookup and the comparison below
        // match names by the archive's rule instead of byte for byte.
        wanted.push_back(CArchive::FoldName(*name));
    }
    std::error_code ec;
    fs::create_directories(o.rest[1], ec);
    // The result of create_directories is not what decides: a folder that was there already is as
    // good as a new one, while a plain file of that name fails here.
    if (!fs::is_directory(o.rest[1], ec)) {
        err << "arc: cannot make the folder " << o.rest[1] << "\n";
        return 1;
    }

    int status = 0;
    // A name asked for but not in the archive is an error, not a quiet
    // "0 files extracted".
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // wanted[i] was made from rest[i + 2], so the message can show the name as the user typed
        // it. An entry with stored size 0 counts as absent, as in the pass below.
        const auto it = arc.GetDirectory().find(wanted[i]);
        if (it == arc.GetDirectory().end() || it->second.stored == 0) {
            err << "arc: " << o.rest[i + 2] << ": not in the archive\n";
            status = 1;
        }
    }
    std::size_t written = 0;
    for (const CArchive::Entry* e : InIndexOrder(arc)) {
        // With no names given, wanted is empty and every entry passes.
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), CArchive::FoldName(e->name)) == wanted.end())
            continue;
        if (e->stored == 0)
            continue;
        // Names come from the archive: a separator or ".." could write
        // outside the folder.
        if (!platform::IsPlainDataName(e->name) || sjis::FindChar(e->name, '\\') != std::string::npos ||
            sjis::FindChar(e->name, '/') != std::string::npos) {
            err << "arc: skipping unsafe name " << sjis::ToUtf8Lossy(e->name) << "\n";
            status = 1;
            continue;
        }
        // An entry of size 0 whose stored size is not 0 is present: it
        // comes out as an empty file.
        std::uint32_t size = 0;
        std::vector<std::uint8_t> bytes;
        bool read = arc.GetFileSize(e->name, size) != 0;
        if (read) {
            // At least one byte, so that data() points at real storage even for size 0; the resize
            // after the read cuts the buffer back to the true size.
            bytes.resize(std::max<std::size_t>(size, 1));
            read = arc.Read(e->name, bytes.data(), size) != 0;
            bytes.resize(size);
        }
        if (!read) {
            err << "arc: cannot read " << sjis::ToUtf8Lossy(e->name) << "\n";
            status = 1;
            continue;
        }
        // The strict conversion is used for the file's name; the lossy one serves only for
        // messages, since it could give a name the archive does not hold.
        const auto utf8 = sjis::ToUtf8(e->name);
        if (!utf8) {
            err << "arc: " << sjis::ToUtf8Lossy(e->name) << ": the name is not valid CP932\n";
            status = 1;
            continue;
        }
        std::string error;
        if (!WriteFileBytes((fs::path(o.rest[1]) / *utf8).string(), bytes, &error)) {
            err << "arc: " << error << "\n";
            status = 1;
            continue;
        }
        // Counts only files that were fully written, so the total can be lower than the number of
        // names asked for.
        ++written;
    }
    out << written << " files extracted\n";
    return status;
}

} // namespace

// Options are parsed before the command word is compared, so an unknown option is reported even
// when the command is unknown too.
int RunArcCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    Options o;
    if (!ParseOptions(args, o, err))
        return 2;
    if (args[0] == "pack")
        return Pack(o, out, err);
    if (args[0] == "list")
        return List(o, out, err);
    if (args[0] == "extract")
        return Extract(o, out, err);
    err << kUsage;
    return 2;
}

} // namespace tools
