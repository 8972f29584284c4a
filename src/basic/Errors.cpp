/*
 * Maps the language's run-time error numbers to their standard texts and formats an ErrorReport as
 * one line for the host. RuntimeError falls back to errorText when it is given no description.
 */
#include "basic/Errors.h"

namespace basic {

std::string errorText(int number) {
    switch (number) {
    case 3:
        return "Return without GoSub";
    case 5:
        return "Invalid procedure call or argument";
    case 6:
        return "Overflow";
    case 7:
        return "Out of memory";
    case 9:
        return "Subscript out of range";
    case 10:
        return "This array is fixed or temporarily locked";
    case 11:
        return "Division by zero";
    case 13:
        return "Type mismatch";
    case 14:
        return "Out of string space";
    case 20:
        return "Resume without error";
    case 28:
        return "Out of stack space";
    case 35:
        return "Sub or Function not defined";
    case 52:
        return "Bad file name or number";
    case 53:
        return "File not found";
    case 54:
        return "Bad file mode";
    case 55:
        return "File already open";
    case 57:
        return "Device I/O error";
    case 58:
        return "File already exists";
    case 61:
        return "Disk full";
    case 62:
        return "Input past end of file";
    case 63:
        return "Bad record number";
    case 67:
        return "Too many files";
    case 70:
        return "Permission denied";
    case 74:
        return "Can't rename with different drive";
    case 75:
        return "Path/File access error";
    case 76:
        return "Path not found";
    case 91:
        return "Object variable or With block variable not set";
    case 92:
        return "For loop not initialized";
    case 94:
        return "Invalid use of Null";
    case 424:
        return "Object required";
    case 429:
        return "ActiveX component can't create object";
    case 432:
        return "File name or class name not found during Automation operation";
    case 462:
        return "The remote server machine does not exist or is unavailable";
    case 438:
        return "Object doesn't support this property or method";
    case 449:
        return "Argument not optional";
    case 450:
        return "Wrong number of arguments or invalid property assignment";
    case 1000:
        // The engine's own number for a run that the host stopped.
        return "Script stopped by the host";
    default:
        // Any number not listed above gets the generic text, including numbers passed through from
        // object-model result codes.
        return "Application-defined or object-defined error";
    }
}

std::string ErrorReport::format() const {
    std::string out = file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
    if (kind == Kind::Compile)
        out += "Compile error: " + message;
    else
        out += "Run-time error '" + std::to_string(number) + "': " + message;
    return out;
}

} // namespace basic
