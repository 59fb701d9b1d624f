#include "core/args.h"

#include <climits>

#include "core/text.h"

namespace vantrel {

bool flag(const Args& args, std::string_view name) {
    for (const auto& a : args)
        if (equalFoldAscii(a, name)) return true;
    return false;
}

std::string value(const Args& args, std::string_view name) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (equalFoldAscii(args[i], name)) return args[i + 1];
    return "";
}

Args splitCommandLine(std::string_view s) {
    Args out;
    size_t i = 0, n = s.size();
    // The program name: quotes group, backslashes are literal.
    std::string prog;
    if (i < n && s[i] == '"') {
        ++i;
        while (i < n && s[i] != '"') prog += s[i++];
        if (i < n) ++i;
    } else {
        while (i < n && s[i] != ' ' && s[i] != '\t') prog += s[i++];
    }
    out.push_back(prog);
    while (true) {
        while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool inQuotes = false;
        while (i < n) {
            if (!inQuotes && (s[i] == ' ' || s[i] == '\t')) break;
            size_t backslashes = 0;
            while (i < n && s[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && s[i] == '"') {
                // Backslashes count in pairs only before a quote: two and a quote give one
                // backslash and toggle quoting, three and a quote give one backslash and a literal
                // quote.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                    ++i;
                } else if (inQuotes && i + 1 < n && s[i + 1] == '"') {
                    arg += '"';  // "" inside quotes is a literal quote
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else {
                arg.append(backslashes, '\\');
                // An unquoted space is left in place here for the check at the top of the loop to
                // end the argument.
                if (i < n && (inQuotes || (s[i] != ' ' && s[i] != '\t'))) arg += s[i++];
            }
        }
        out.push_back(arg);
    }
    return out;
}

std::string quoteArg(std::string_view arg) {
    // Without the pair of quotes an empty argument would vanish from the line and shift those
    // after it.
    if (arg.empty()) return "\"\"";
    bool needsQuotes = arg.find_first_of(" \t") != std::string_view::npos;
    std::string out;
    if (needsQuotes) out += '"';
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += c;
        }
        backslashes = 0;
    }
    out.append(needsQuotes ? backslashes * 2 : backslashes, '\\');
    if (needsQuotes) out += '"';
    return out;
}

std::string buildCommandLine(const Args& argv) {
    std::string line;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i) line += ' ';
        line += quoteArg(argv[i]);
    }
    return line;
}

// Malformed text, a bare sign and a number too large all give 0, so callers cannot tell them from
// a real zero.
long long parseDecimal(std::string_view t) {
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return 0;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return 0;
        // Checked before multiplying, leaving room for a last digit of 9, so v * 10 + 9 cannot
        // overflow.
        if (v > (LLONG_MAX - 9) / 10) return 0;
        v = v * 10 + (t[i] - '0');
    }
    return negative ? -v : v;
}

}  // namespace vantrel
