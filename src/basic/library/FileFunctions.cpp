// Files opened by number: Open, Close, the sequential statements (Print #, Write #, Input #,
// Line Input #), Get and Put of binary files, Seek, EOF, LOF, Loc and FreeFile. Files are
// bytes; lines are written ending in CR LF and read ending in CR LF, LF or CR. The table of
// open files belongs to the run: whatever the script leaves open is closed when it ends.

#include "basic/Arrays.h"
#include "basic/Builtins.h"
#include "basic/Convert.h"
#include "basic/Vm.h"
#include "basic/library/FileSupport.h"
#include "basic/library/RuntimeLibrary.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace basic {
namespace files {

// Maps the errno in `ec` to a language error number and always throws. Codes not listed become 75.
// For ENOENT the parent folder decides the number. For "data/x.txt", 53 is raised when data exists
// and 76 when it does not. A bare name has an empty parent and gives 53.
void raiseFileError(const std::error_code& ec, const std::filesystem::path& path) {
    int n = PathFileAccess;
    switch (ec.value()) {
    case ENOENT: {
        std::error_code ignored;
        std::filesystem::path parent = path.parent_path();
        // The error code of is_directory is ignored, so a parent that cannot be examined counts as
        // missing and gives 76.
        n = parent.empty() || std::filesystem::is_directory(parent, ignored) ? FileNotFound
                                                                             : PathNotFound;
        break;
    }
    case ENOTDIR:
        n = PathNotFound;
        break;
    case EEXIST:
        n = FileAlreadyExists;
        break;
    case ENOSPC:
        n = DiskFull;
        break;
    case EMFILE:
    case ENFILE:
        n = TooManyFiles;
        break;
    case EXDEV:
        n = RenameAcrossDevices;
        break;
    case EIO:
        n = DeviceIoError;
        break;
    default: // EACCES, EPERM, EISDIR, EROFS, ENOTEMPTY, EBUSY...
        n = PathFileAccess;
    }
    throw RuntimeError(n);
}

} // namespace files

namespace {

using namespace files;

// openFn casts the mode argument straight to this enum, so the order fixes the numbers: Input 0,
// Output 1, Append 2, Binary 3, Random 4.
enum class Mode { Input, Output, Append, Binary, Random };

// One entry of the table of open files. `f` belongs to the entry and is closed by closeFn or by
// the FileTable destructor.
struct OpenFile {
    std::FILE* f = nullptr;
    Mode mode = Mode::Input;
    std::filesystem::path path;
    size_t column = 0; // of the line Print # is writing, for its 14-column zones
};

// Per-run state fetched through vm.runState<FileTable>(). The map is keyed by file number, so
// closing everything goes in ascending number order. The destructor does not look at fclose
// results.
struct FileTable : BasicVm::RunState {
    std::map<int, OpenFile> files;
    ~FileTable() override {
        for (auto& [n, f] : files)
            std::fclose(f.f);
    }
};

// FreeFile hands out 1 to 255 and 256 to 511, and fileNumber rejects anything outside
// 1..maxFileNumber with 52.
constexpr int maxFileNumber = 511;

int fileNumber(const Value& v) {
    int n = toLong(v);
    if (n < 1 || n > maxFileNumber)
        raise(BadFileNameOrNumber);
    return n;
}

// An out-of-range number and a number that is not open both raise 52. The returned reference stays
// valid until its entry is erased, because std::map does not move its nodes.
OpenFile& openFile(BasicVm& vm, const Value& number) {
    auto& files = vm.runState<FileTable>().files;
    auto it = files.find(fileNumber(number));
    if (it == files.end())
        raise(BadFileNameOrNumber);
    return it->second;
}

// Raises 54 unless the file's mode is one of `modes`. For example, Print # to a file opened for
// Input fails here.
void requireMode(const OpenFile& f, std::initializer_list<Mode> modes) {
    for (Mode m : modes)
        if (f.mode == m)
            return;
    raise(BadFileMode);
}

// The error flag is cleared so that later writes are judged afresh. errno then picks 61 for a full
// disk and 57 for anything else.
void checkWrite(std::FILE* f) {
    if (std::ferror(f)) {
        std::clearerr(f);
        raise(errno == ENOSPC ? DiskFull : DeviceIoError);
    }
}

// A stream that was read must be repositioned before it is written, and the other way round.
void turnAround(OpenFile& f) {
    // Text modes are only read (Input) or only written (Output, Append), so only Binary files need
    // the seek to the current position.
    if (f.mode == Mode::Binary)
        std::fseek(f.f, 0, SEEK_CUR);
}

// checkWrite runs after every call, not only after a short fwrite, so an error flag already set on
// the stream is reported too. Each CR or LF sets the column to 0 and every other byte adds one:
// after "ab\r\nxyz" the column is 3.
void put(OpenFile& f, std::string_view text) {
    turnAround(f);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f.f) != text.size())
        checkWrite(f.f);
    checkWrite(f.f);
    for (char c : text)
        f.column = c == '\n' || c == '\r' ? 0 : f.column + 1;
}

// Peeks one byte, and ungetc leaves the position unchanged. fgetc also returns EOF on a read
// error, which this reports as the end.
bool atEnd(std::FILE* f) {
    int c = std::fgetc(f);
    if (c == EOF)
        return true;
    std::ungetc(c, f);
    return false;
}

// After a CR, a following LF belongs to the same line end.
void skipLf(std::FILE* f) {
    // EOF is never pushed back, so ungetc only ever gets a real byte.
    int c = std::fgetc(f);
    if (c != '\n' && c != EOF)
        std::ungetc(c, f);
}

// ---- Open and Close ----

Value openFn(BasicVm& vm, Value* a, int argc) {
    // Arguments are name, mode, access, file number and an optional fifth value. When that fifth
    // value is given and not Missing, it must be positive or InvalidCall is raised.
    std::string name = toStr(a[0]);
    auto mode = Mode(toLong(a[1]));
    int access = toLong(a[2]); // 1 Read, 2 Write, 3 Read Write
    int number = fileNumber(a[3]);
    if (argc > 4 && a[4].t != VType::Missing && toLong(a[4]) <= 0)
        raise(err::InvalidCall);
    // Random is refused before any other check, even before the file number is looked at.
    if (mode == Mode::Random)
        throw RuntimeError(err::InvalidCall, "Random access files are not supported: use Binary");
    auto& table = vm.runState<FileTable>().files;
    // The number is checked before the name, so opening an already open number fails with 55 even
    // when the name is empty.
    if (table.count(number))
        raise(FileAlreadyOpen);
    if (name.empty())
        raise(BadFileNameOrNumber);
    // The path is normalized as text only, so "a/./b.txt" equals "a/b.txt" here and in isOpen. Two
    // paths that reach one file through a link still compare different.
    std::filesystem::path path = resolvePath(vm, name).lexically_normal();
    // The same file open twice is allowed only for reading.
    for (const auto& [n, f] : table)
        if (f.path == path && !(mode == Mode::Input && f.mode == Mode::Input))
            raise(FileAlreadyOpen);
    // A folder is refused with 75 before fopen runs. A path whose status cannot be read goes on to
    // fopen, which reports its own error.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        raise(PathFileAccess);
    const char* how = "rb";
    switch (mode) {
    case Mode::Input:
        break;
    case Mode::Output:
        how = "wb";
        break;
    case Mode::Append:
        how = "ab";
        break;
    default:
        // Only Binary gets here. With access 1 (Read) the mode is "rb", which fails with 53 on a
        // missing file. Otherwise "r+b" keeps an existing file's bytes and "w+b" creates a missing
        // file.
        how = access == 1 ? "rb" : std::filesystem::exists(path, ec) ? "r+b" : "w+b";
    }
    // fopen's errno goes through raiseFileError, so a missing folder gives 76 and a refused
    // permission gives 75.
    std::FILE* f = std::fopen(path.c_str(), how);
    if (!f)
        raiseFileError(std::error_code(errno, std::generic_category()), path);
    table[number] = OpenFile{f, mode, path, 0};
    return Value();
}

// Called with no arguments it closes every file (Close alone and Reset). An entry is erased before
// 57 is raised, so its number is free again even after a failed fclose. When closing all, a
// failure stops the loop and later files stay open.
Value closeFn(BasicVm& vm, Value* a, int argc) {
    auto& table = vm.runState<FileTable>().files;
    auto close = [&](std::map<int, OpenFile>::iterator it) {
        bool failed = std::fclose(it->second.f) != 0;
        table.erase(it);
        if (failed)
            raise(DeviceIoError);
    };
    if (argc == 0) {
        while (!table.empty())
            close(table.begin());
        return Value();
    }
    for (int i = 0; i < argc; ++i) {
        // Closing a number that is not open does nothing.
        auto it = table.find(fileNumber(a[i]));
        if (it != table.end())
            close(it);
    }
    return Value();
}

// Returns the lowest number not in the table. With 1 and 2 open, FreeFile gives 3. When the range
// is full, 67 is raised.
Value freeFileFn(BasicVm& vm, Value* a, int argc) {
    // FreeFile(0): numbers 1 to 255; FreeFile(1): 256 to 511.
    int range = argc > 0 && a[0].t != VType::Missing ? toLong(a[0]) : 0;
    if (range != 0 && range != 1)
        raise(err::InvalidCall);
    auto& table = vm.runState<FileTable>().files;
    for (int n = range ? 256 : 1; n <= (range ? 511 : 255); ++n)
        if (!table.count(n))
            return Value::integer(n);
    raise(TooManyFiles);
}

// ---- writing text ----

std::string printText(const Value& v) {
    // Print # text. Numbers get a sign space when they are not negative and always a trailing
    // space: 5 prints " 5 " and -5 prints "-5 ". Empty prints nothing, Null prints "Null", and
    // other types raise TypeMismatch.
    switch (v.t) {
    case VType::Empty:
    case VType::Missing:
        return {};
    case VType::Null:
        return "Null";
    case VType::String:
        return std::string(v.strView());
    case VType::Boolean:
    case VType::Date:
        return toStr(v);
    case VType::Integer:
    case VType::Long:
    case VType::Single:
    case VType::Double:
    case VType::Currency: {
        std::string s = toStr(v);
        if (s[0] != '-')
            s.insert(s.begin(), ' ');
        return s + ' ';
    }
    default:
        raise(err::TypeMismatch);
    }
}

// Arguments after the file number: value and separator (0 none, 1 ';', 2 ',') pairs.
Value printFn(BasicVm& vm, Value* a, int argc) {
    // The values come in pairs after the file number, so Print #1, "a"; "b" writes "ab" followed
    // by CR LF.
    OpenFile& f = openFile(vm, a[0]);
    requireMode(f, {Mode::Output, Mode::Append, Mode::Binary});
    bool open = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        put(f, printText(a[i]));
        int sep = toLong(a[i + 1]);
        if (sep == 2)
            put(f, std::string((f.column / 14 + 1) * 14 - f.column, ' '));
        // Only the last separator decides whether the line is ended. A trailing ';' or ',' leaves
        // it open for the next Print #.
        open = sep != 0;
    }
    if (!open)
        put(f, "\r\n");
    return Value();
}

// Write # text. Strings are quoted, Booleans and Null are written as #TRUE#, #FALSE# and #NULL#,
// and numbers have no padding spaces, so Input # can read each field back.
std::string writeText(const Value& v) {
    switch (v.t) {
    case VType::Empty:
    case VType::Missing:
        return {};
    case VType::Null:
        return "#NULL#";
    case VType::String:
        return '"' + std::string(v.strView()) + '"';
    case VType::Boolean:
        return toBool(v) ? "#TRUE#" : "#FALSE#";
    case VType::Date: {
        // The whole part gives the date and the fraction gives the seconds. For 2.75, whole is 2
        // and secs = 0.75*86400 = 64800, which prints as 18:00:00.
        double d = toDate(v);
        int y, m, day;
        dateFromSerial(d, y, m, day);
        double whole = std::floor(d);
        int secs = int(std::lround((d - whole) * 86400.0));
        // For a negative serial the time is the distance to ceil. For -1.25, ceil is -1 and
        // 0.25*86400 = 21600, which prints as 06:00:00.
        if (d < 0 && whole != d)
            secs = int(std::lround((std::ceil(d) - d) * 86400.0));
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, day);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", secs / 3600 % 24, secs / 60 % 60,
                      secs % 60);
        // Serial 0 exactly is written as its date alone.
        if (whole == 0 && d == whole)
            return std::string("#") + date + "#";
        // A serial between 0 and 1 is a time of day only: 0.5 prints "#12:00:00#".
        if (whole == 0 && std::trunc(d) == 0)
            return std::string("#") + time + "#";
        // A fraction that rounds to 0 seconds prints as the date alone.
        if (secs == 0)
            return std::string("#") + date + "#";
        return std::string("#") + date + " " + time + "#";
    }
    case VType::Integer:
    case VType::Long:
    case VType::Single:
    case VType::Double:
    case VType::Currency:
        return toStr(v);
    default:
        raise(err::TypeMismatch);
    }
}

// Each value is followed by "," when its separator is not 0. CR LF ends the line only when the
// last separator is 0. With separators (1, 0), "a" and 5 become "a" in quotes, then ",5", then CR
// LF.
Value writeFn(BasicVm& vm, Value* a, int argc) {
    OpenFile& f = openFile(vm, a[0]);
    requireMode(f, {Mode::Output, Mode::Append, Mode::Binary});
    bool open = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        put(f, writeText(a[i]));
        open = toLong(a[i + 1]) != 0;
        if (open)
            put(f, ",");
    }
    if (!open)
        put(f, "\r\n");
    return Value();
}

// ---- reading text ----

Value lineInputFn(BasicVm& vm, Value* a, int) {
    // Reads up to CR, LF or CR LF and leaves the line end out of the result. 62 is raised only
    // when the file is already at its end, so a last line without a line end is still returned.
    OpenFile& f = openFile(vm, a[0]);
    requireMode(f, {Mode::Input, Mode::Binary});
    turnAround(f);
    if (atEnd(f.f))
        raise(InputPastEnd);
    std::string line;
    for (int c; (c = std::fgetc(f.f)) != EOF;) {
        if (c == '\n')
            break;
        if (c == '\r') {
            skipLf(f.f);
            break;
        }
        line += char(c);
        // Lines longer than maxStringLength raise OutOfStringSpace instead of growing without
        // limit.
        if (line.size() > maxStringLength)
            raise(err::OutOfStringSpace);
    }
    return Value::str(std::move(line));
}

// Input(n, #file): the next n bytes as they are, line ends included.
Value inputCharsFn(BasicVm& vm, Value* a, int) {
    // n = 0 reads nothing and returns "". A short read raises 62, and the bytes it did read are
    // still consumed.
    int32_t n = toLong(a[0]);
    if (n < 0)
        raise(err::InvalidCall);
    OpenFile& f = openFile(vm, a[1]);
    requireMode(f, {Mode::Input, Mode::Binary});
    turnAround(f);
    if (size_t(n) > maxStringLength)
        raise(err::OutOfStringSpace);
    std::string s(size_t(n), '\0');
    if (std::fread(s.data(), 1, s.size(), f.f) != s.size())
        raise(InputPastEnd);
    return Value::str(std::move(s));
}

// One field of Input #: a quoted string, a #...# form or text up to a comma or the line end.
struct Field {
    std::string text;
    bool quoted = false;
    bool hashed = false;
};

// Leading spaces and tabs are skipped, and 62 is raised at the end of the file. For `  "a b" , 3`
// followed by CR LF, the first call returns quoted "a b" and stops after the comma. The next call
// returns "3" and consumes the CR LF.
Field readField(std::FILE* f) {
    int c;
    do
        c = std::fgetc(f);
    while (c == ' ' || c == '\t');
    if (c == EOF)
        raise(InputPastEnd);
    Field field;
    if (c == '"' || c == '#') {
        int close = c;
        field.quoted = c == '"';
        field.hashed = c == '#';
        // A quoted string may span lines and runs to the end of the file when its quote is never
        // closed. A #...# form stops at the line end.
        while ((c = std::fgetc(f)) != EOF && c != close &&
               !(field.hashed && (c == '\r' || c == '\n')))
            field.text += char(c);
        // Skip to the delimiter after the closing character.
        if (c == close)
            do
                c = std::fgetc(f);
            while (c == ' ' || c == '\t');
    } else {
        while (c != EOF && c != ',' && c != '\r' && c != '\n') {
            field.text += char(c);
            c = std::fgetc(f);
        }
        // Only unquoted text is trimmed, so blanks inside quotes survive.
        while (!field.text.empty() && (field.text.back() == ' ' || field.text.back() == '\t'))
            field.text.pop_back();
    }
    // The delimiter is consumed here, so the next readField starts at the next field.
    if (c == '\r')
        skipLf(f);
    else if (c != ',' && c != '\n' && c != EOF) {
        // Text after a closing quote runs to the delimiter and is dropped.
        while (c != EOF && c != ',' && c != '\r' && c != '\n')
            c = std::fgetc(f);
        if (c == '\r')
            skipLf(f);
    }
    return field;
}

// TRUE, FALSE and NULL are matched without regard to case. Any other text must parse as a date, or
// TypeMismatch is raised.
Value hashValue(const std::string& text) {
    std::string upper;
    for (char c : text)
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "TRUE" || upper == "FALSE")
        return Value::boolean(upper == "TRUE");
    if (upper == "NULL")
        return Value::null();
    if (auto d = parseDate(text))
        return Value::date(*d);
    raise(err::TypeMismatch);
}

// Picks the smallest type that holds the value: 7 gives Integer, 40000 gives Long, and 2.5 or 3e10
// gives Double.
Value numberValue(double d) {
    if (d == std::trunc(d) && d >= -32768 && d <= 32767)
        return Value::integer(int32_t(d));
    if (d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0)
        return Value::lng(int32_t(d));
    return Value::dbl(d);
}

// Arguments: the file number and the declared type of the variable read into (Empty: Variant).
Value inputFn(BasicVm& vm, Value* a, int) {
    OpenFile& f = openFile(vm, a[0]);
    requireMode(f, {Mode::Input, Mode::Binary});
    auto target = VType(toLong(a[1]));
    turnAround(f);
    Field field = readField(f.f);
    if (target == VType::String)
        return Value::str(std::move(field.text));
    if (field.hashed)
        return hashValue(field.text);
    if (field.quoted && target == VType::Empty)
        return Value::str(std::move(field.text));
    if (target == VType::Date) {
        if (auto d = parseDate(field.text))
            return Value::date(*d);
    }
    if (field.text.empty())
        return target == VType::Empty ? Value() : Value::integer(0);
    if (auto d = parseNumber(field.text))
        return numberValue(*d);
    if (target == VType::Empty)
        return Value::str(std::move(field.text));
    raise(err::TypeMismatch);
}

// ---- binary files ----

// Bytes of a value of type `t` in a binary file.
int sizeOf(VType t) {
    switch (t) {
    case VType::Boolean:
    case VType::Integer:
        return 2;
    case VType::Long:
    case VType::Single:
        return 4;
    case VType::Double:
    case VType::Currency:
    case VType::Date:
        return 8;
    default:
        return -1;
    }
}

// A Missing position leaves the stream where it is. Positions start at 1, so position 1 is offset
// 0, and anything below 1 or above 9.2e18 raises 63.
void seekTo(OpenFile& f, const Value& position) {
    if (position.t == VType::Missing)
        return;
    double p = toDouble(position);
    if (p < 1 || p > 9.2e18)
        raise(BadRecordNumber);
    // The conversion to long drops a fraction: position 2.7 becomes offset 1.
    std::fseek(f.f, long(p - 1), SEEK_SET);
}

// The raw bytes of `x` in the host's byte order.
template <class T> std::string bytesOf(T x) {
    std::string s(sizeof x, '\0');
    std::memcpy(s.data(), &x, sizeof x);
    return s;
}

// Fixed-width values are written as they are, and a Boolean is written as -1 or 0 in 2 bytes. A
// String is written without a length, so Get takes the length from the variable it reads into.
std::string encode(const Value& v, VType t) {
    switch (t) {
    case VType::Boolean:
        return bytesOf<int16_t>(toBool(v) ? -1 : 0);
    case VType::Integer:
        return bytesOf<int16_t>(toInteger(v));
    case VType::Long:
        return bytesOf<int32_t>(toLong(v));
    case VType::Single:
        return bytesOf<float>(toSingle(v));
    case VType::Double:
        return bytesOf<double>(toDouble(v));
    case VType::Currency:
        return bytesOf<int64_t>(toCurrency(v));
    case VType::Date:
        return bytesOf<double>(toDate(v));
    case VType::String:
        return toStr(v);
    default:
        raise(err::TypeMismatch);
    }
}

template <class T> T readBytes(std::FILE* f) {
    T x{};
    unsigned char buf[sizeof(T)] = {};
    (void)std::fread(buf, 1, sizeof buf, f); // past the end: zeros, as a short read leaves
    std::memcpy(&x, buf, sizeof x);
    return x;
}

// A string reads up to stringLength bytes and is cut to what was actually read. Asking for 10
// bytes with 4 left gives a 4-character string.
Value decode(std::FILE* f, VType t, size_t stringLength) {
    switch (t) {
    case VType::Boolean:
        return Value::boolean(readBytes<int16_t>(f) != 0);
    case VType::Integer:
        return Value::integer(readBytes<int16_t>(f));
    case VType::Long:
        return Value::lng(readBytes<int32_t>(f));
    case VType::Single:
        return Value::single(readBytes<float>(f));
    case VType::Double:
        return Value::dbl(readBytes<double>(f));
    case VType::Currency:
        return Value::currency(readBytes<int64_t>(f));
    case VType::Date:
        return Value::date(readBytes<double>(f));
    case VType::String: {
        std::string s(stringLength, '\0');
        s.resize(std::fread(s.data(), 1, stringLength, f));
        return Value::str(std::move(s));
    }
    default:
        raise(err::TypeMismatch);
    }
}

// A Variant is stored with its type first (2 bytes), and a string with its length (2 bytes).
std::string encodeVariant(const Value& v) {
    // Empty and Null are only their 2-byte type tag.
    if (v.t == VType::Empty || v.t == VType::Null)
        return bytesOf<int16_t>(int16_t(varType(v)));
    if (v.t == VType::String) {
        std::string s = toStr(v);
        if (s.size() > 65535)
            raise(err::Overflow);
        // For "hi" this writes the tag 8, the length 2 and then the two bytes, 6 bytes in all.
        return bytesOf<int16_t>(8) + bytesOf<uint16_t>(uint16_t(s.size())) + s;
    }
    // Types with no fixed size, such as arrays and objects, cannot be stored as a Variant.
    if (sizeOf(v.t) < 0)
        raise(err::TypeMismatch);
    return bytesOf<int16_t>(int16_t(varType(v))) + encode(v, v.t);
}

// Reads the 2-byte tag and then the value it names. Tag 8 reads a 16-bit length before the bytes,
// and an unknown tag raises TypeMismatch. Past the end of the file the tag reads as 0, so Get
// there gives Empty.
Value decodeVariant(std::FILE* f) {
    switch (readBytes<int16_t>(f)) {
    case 0:
        return Value();
    case 1:
        return Value::null();
    case 2:
        return decode(f, VType::Integer, 0);
    case 3:
        return decode(f, VType::Long, 0);
    case 4:
        return decode(f, VType::Single, 0);
    case 5:
        return decode(f, VType::Double, 0);
    case 6:
        return decode(f, VType::Currency, 0);
    case 7:
        return decode(f, VType::Date, 0);
    case 8:
        return decode(f, VType::String, readBytes<uint16_t>(f));
    case 11:
        return decode(f, VType::Boolean, 0);
    default:
        raise(err::TypeMismatch);
    }
}

// Put #n, [position], value: arguments number, position, value, declared type.
Value putFn(BasicVm& vm, Value* a, int) {
    OpenFile& f = openFile(vm, a[0]);
    requireMode(f, {Mode::Binary});
    seekTo(f, a[1]);
    auto t = VType(toLong(a[3]));
    // A declared type of Empty means a Variant variable, which is stored with its tag.
    std::string bytes = t == VType::Empty ? encodeVariant(a[2]) : encode(a[2], t);
    put(f, bytes);
    return Value();
}

// Get #n, [position], var: arguments number, position, the variable's value, declared type.
Value getFn(BasicVm& vm, Value* a, int) {
    // Only Binary files pass, and the stream is turned around before seekTo so that the read
    // follows a write correctly.
    OpenFile& f = openFile(vm, a[0]);
    requireMode(f, {Mode::Binary});
    turnAround(f);
    seekTo(f, a[1]);
    auto t = VType(toLong(a[3]));
    if (t == VType::Empty)
        return decodeVariant(f.f);
    // A fixed string variable's current length sets how many bytes are read, so an empty string
    // reads nothing.
    size_t length = t == VType::String ? a[2].strView().size() : 0;
    return decode(f.f, t, length);
}

Value seekStatementFn(BasicVm& vm, Value* a, int) {
    // No mode is required, so Seek # works on text files too.
    seekTo(openFile(vm, a[0]), a[1]);
    return Value();
}

// ---- positions ----

int64_t sizeOfFile(OpenFile& f) {
    // Flushes first so that bytes still in the stream's buffer count toward st_size.
    std::fflush(f.f);
    struct stat st {};
    if (fstat(fileno(f.f), &st) != 0)
        raise(DeviceIoError);
    return st.st_size;
}

Value positionValue(int64_t p) {
    // Positions up to 2147483647 are returned as Long and larger ones as Double.
    return p <= 2147483647 ? Value::lng(int32_t(p)) : Value::dbl(double(p));
}

} // namespace

// Compares paths normalized the same way openFn stores them. Callers pass paths already made
// absolute by resolvePath.
bool files::isOpen(BasicVm& vm, const std::filesystem::path& path) {
    std::filesystem::path p = path.lexically_normal();
    for (const auto& [n, f] : vm.runState<FileTable>().files)
        if (f.path == p)
            return true;
    return false;
}

void registerFileFunctions(BuiltinRegistry& r) {
    // The statements, lowered by the parser to these internal names.
    r.add("#fopen", 4, 5, VType::Empty, openFn);
    r.add("#fclose", 0, -1, VType::Empty, closeFn);
    r.add("#fprint", 1, -1, VType::Empty, printFn);
    r.add("#fwrite", 1, -1, VType::Empty, writeFn);
    r.add("#finput", 2, 2, VType::Empty, inputFn);
    r.add("#flineinput", 1, 1, VType::String, lineInputFn);
    r.add("#fget", 4, 4, VType::Empty, getFn);
    r.add("#fput", 4, 4, VType::Empty, putFn);
    r.add("#fseek", 2, 2, VType::Empty, seekStatementFn);

    r.add("Input", 2, 2, VType::String, inputCharsFn);
    // Reset is Close with no arguments: every open file is closed.
    r.add("Reset", 0, 0, VType::Empty,
          [](BasicVm& vm, Value* a, int) { return closeFn(vm, a, 0); });
    r.add("FreeFile", 0, 1, VType::Integer, freeFileFn);
    // EOF peeks one byte and works in any mode. It is also true on an empty file.
    r.add("EOF", 1, 1, VType::Boolean,
          [](BasicVm& vm, Value* a, int) { return Value::boolean(atEnd(openFile(vm, a[0]).f)); });
    r.add("LOF", 1, 1, VType::Long, [](BasicVm& vm, Value* a, int) {
        int64_t n = sizeOfFile(openFile(vm, a[0]));
        // LOF raises Overflow past 2147483647 instead of returning a Double as Loc and Seek do.
        if (n > 2147483647)
            raise(err::Overflow);
        return Value::lng(int32_t(n));
    });
    // Binary files: the position of the last byte read or written; text files: the position
    // divided by 128, as the language has always counted it.
    r.add("Loc", 1, 1, VType::Empty, [](BasicVm& vm, Value* a, int) {
        OpenFile& f = openFile(vm, a[0]);
        int64_t p = std::ftell(f.f);
        // ftell is the 0-based offset of the next byte, which equals the 1-based position of the
        // last byte. After reading 4 bytes from the start of a Binary file, Loc is 4. In a text
        // file at offset 300, Loc is (300+127)/128 = 3.
        return positionValue(f.mode == Mode::Binary ? p : (p + 127) / 128);
    });
    r.add("Seek", 1, 1, VType::Empty, [](BasicVm& vm, Value* a, int) {
        // The 1-based position of the next byte: 1 at the start of a file.
        return positionValue(std::ftell(openFile(vm, a[0]).f) + 1);
    });
}

} // namespace basic
