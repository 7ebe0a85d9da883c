#pragma once
#include <stdexcept>
#include <string>

// The class library's exceptions and string helpers. The program's 8-bit text is UTF-8;
// wide text (edits, the movie control) is UTF-16.
using String = std::string;
using WideString = std::u16string;

class Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

// Text conversions at the wide boundaries. Every 8-bit text comes back unchanged from
// FromWide(ToWide(text)): a byte that is not valid UTF-8 travels as U+DC80..U+DCFF. Any
// other lone surrogate becomes U+FFFD.
WideString ToWide(const String& text);
String FromWide(const WideString& text);

String IntToStr(int value);
// The class library's StrToIntDef: decimal with optional leading blanks and sign, or hexadecimal
// after "$", "0x" or "0X"; anything else, the empty text or a value beyond 32 bits
// gives `deflt`.
int StrToIntDef(const String& text, int deflt);
