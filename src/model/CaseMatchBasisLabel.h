#pragma once

#include "model/CaseMatchBasis.h"

#include <QString>

// The basis as the inbox, the review queue and the audit notes name it.
QString matchBasisLabel(CaseMatchBasis basis);
