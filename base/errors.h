// The failure kinds of the whole system. Libraries throw these; only the
// edges (tool mains, the render worker, background checks) catch them.
#pragma once

#include <stdexcept>
#include <string>

namespace base {

// Every failure carries a human-readable message and names its kind, which
// the tools print in their diagnostic for failures they do not report themselves.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    virtual const char* kind() const noexcept { return "Error"; }
};

#define ORVY_ERROR_KIND(Name)                                        \
    class Name : public Error {                                      \
      public:                                                        \
        using Error::Error;                                          \
        const char* kind() const noexcept override { return #Name; } \
    }

ORVY_ERROR_KIND(ValueError);        // a value out of range or malformed
ORVY_ERROR_KIND(LookupError);       // a name or key that is not there
ORVY_ERROR_KIND(RuntimeError);      // a step that could not be done
ORVY_ERROR_KIND(IOError);           // a file or the network failed
ORVY_ERROR_KIND(MissingComponent);  // an optional engine is not available
ORVY_ERROR_KIND(Cancelled);         // work stopped on request before it was done

#undef ORVY_ERROR_KIND

}  // namespace base
