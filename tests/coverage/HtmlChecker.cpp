/*
 * Walks the markup once from left to right, taking a run of text up to the next '<' and then the
 * tag that starts there. A stack of open element names checks the nesting, and a flag set when
 * that stack empties shuts out further elements and text. One offset is shared by the text, tag
 * and attribute steps, and it is also the place an error reports. The first problem ends the walk;
 * the elements recorded before it stay in the result.
 */
#include "coverage/HtmlChecker.h"

#include <cctype>

namespace ostrake::test {
namespace {

bool IsNameChar(char c) {
    // The cast is needed because std::isalnum is undefined for negative values, which a plain char
    // can hold for a non-ASCII byte.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':' ||
           c == '.';
}

// Decodes the entities of text; false at an unknown or unterminated one.
bool Decode(const std::string& text, std::string& out) {
    static const std::map<std::string, std::string> entities = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"#39", "'"}};
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Runs of text are already cut at '<', so this rejects a raw '<' inside an attribute
        // value.
        if (text[i] == '<') {
            return false;
        }
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        if (end == std::string::npos) {
            return false;
        }
        // For "a &lt; b", i is 2 and end is 5, so the name is the two characters from 3, "lt". A
        // bare "&" with a later ';' yields an unknown name and fails too.
        const auto entity = entities.find(text.substr(i + 1, end - i - 1));
        if (entity == entities.end()) {
            return false;
        }
        out += entity->second;
        i = end;
    }
    return true;
}

}  // namespace

std::vector<CHtmlElement> CHtmlCheck::Named(const std::string& name) const {
    std::vector<CHtmlElement> found;
    for (const CHtmlElement& element : elements) {
        if (element.name == name) {
            found.push_back(element);
        }
    }
    return found;
}

CHtmlCheck CheckHtml(const std::string& markup) {
    CHtmlCheck check;
    std::vector<std::string> open;
    bool rootClosed = false;
    std::size_t i = 0;
    // Reads i at the moment of the call, so a text error points at the start of its run. The copy
    // returned still has wellFormed false.
    const auto fail = [&](const std::string& why) {
        check.error = why + " at offset " + std::to_string(i);
        return check;
    };
    const std::string doctype = "<!DOCTYPE html>";
    // Only this exact spelling is skipped. Any other "<!" reaches the tag reader and fails there
    // for want of a name.
    if (markup.compare(0, doctype.size(), doctype) == 0) {
        i = doctype.size();
    }
    while (i < markup.size()) {
        const std::size_t lt = markup.find('<', i);
        std::string text;
        if (!Decode(markup.substr(i, (lt == std::string::npos ? markup.size() : lt) - i), text)) {
            return fail("bad text");
        }
        if ((open.empty() || rootClosed) &&
            text.find_first_not_of(" \t\r\n") != std::string::npos) {
            return fail("text outside the root");
        }
        if (lt == std::string::npos) {
            break;
        }
        i = lt + 1;
        const bool closing = i < markup.size() && markup[i] == '/';
        if (closing) {
            ++i;
        }
        std::string name;
        while (i < markup.size() && IsNameChar(markup[i])) {
            name += markup[i++];
        }
        if (name.empty()) {
            return fail("tag without name");
        }
        if (closing) {
            // The '>' must follow the name directly, so "</p >" is rejected as well as a wrong or
            // surplus closing tag.
            if (i >= markup.size() || markup[i] != '>' || open.empty() || open.back() != name) {
                return fail("unbalanced </" + name + ">");
            }
            open.pop_back();
            rootClosed = open.empty();
            ++i;
            continue;
        }
        if (rootClosed) {
            return fail("second root");
        }
        CHtmlElement element;
        element.name = name;
        bool selfClosing = false;
        for (;;) {
            while (i < markup.size() && std::isspace(static_cast<unsigned char>(markup[i]))) {
                ++i;
            }
            if (i >= markup.size()) {
                return fail("unterminated tag");
            }
            if (markup[i] == '>') {
                ++i;
                break;
            }
            if (markup.compare(i, 2, "/>") == 0) {
                selfClosing = true;
                i += 2;
                break;
            }
            std::string attribute;
            while (i < markup.size() && IsNameChar(markup[i])) {
                attribute += markup[i++];
            }
            if (attribute.empty() || i + 1 >= markup.size() || markup[i] != '=' ||
                markup[i + 1] != '"') {
                return fail("unquoted attribute in <" + name + ">");
            }
            i += 2;
            const std::size_t end = markup.find('"', i);
            std::string value;
            if (end == std::string::npos || !Decode(markup.substr(i, end - i), value)) {
                return fail("bad attribute value");
            }
            // emplace leaves an existing entry alone and reports it, which is how a repeat is
            // found.
            if (!element.attributes.emplace(attribute, value).second) {
                return fail("repeated attribute " + attribute);
            }
            i = end + 1;
        }
        // Recorded at its opening tag, so a parent comes before its children.
        check.elements.push_back(element);
        if (!selfClosing) {
            open.push_back(name);
        } else if (open.empty()) {
            rootClosed = true;
        }
    }
    // Empty markup ends here too, with no element open and no root closed, and is reported as an
    // unclosed root.
    if (!open.empty() || !rootClosed) {
        return fail("unclosed <" + (open.empty() ? std::string("root") : open.back()) + ">");
    }
    check.wellFormed = true;
    return check;
}

}  // namespace ostrake::test
