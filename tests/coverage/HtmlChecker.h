// A strict reader of XHTML-compatible markup for tests: checks that every tag is closed in
// order, attributes are quoted and unique, and "&" starts a known entity; and collects every
// element with its attributes so that tests can look at what the markup names.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ostrake::test {

struct CHtmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;  // values with entities decoded
};

struct CHtmlCheck {
    bool wellFormed = false;
    std::string error;                   // where and why, when not well-formed
    std::vector<CHtmlElement> elements;  // in document order

    // The elements of that name.
    std::vector<CHtmlElement> Named(const std::string& name) const;
};

// Reads the markup. A leading "<!DOCTYPE ...>" is allowed; one root element must hold the rest.
CHtmlCheck CheckHtml(const std::string& markup);

}  // namespace ostrake::test
