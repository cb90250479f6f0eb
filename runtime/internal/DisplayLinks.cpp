/*
 * Points forms at the current links through one process-wide pointer, which each lending
 * redirects.
 */
#include "internal/DisplayLinks.h"

namespace forms {
namespace {

const DisplayLinks NoLinks;
const DisplayLinks* lent = &NoLinks;

} // namespace

const DisplayLinks& DisplayLinks::forForms() { return *lent; }

DisplayLinks::Lending::Lending(const DisplayLinks& links)
    : before_(lent)
    , links_(links)
{
    lent = &links_;
}

// Lendings must end newest first, or `lent` dangles.
DisplayLinks::Lending::~Lending() { lent = before_; }

} // namespace forms
