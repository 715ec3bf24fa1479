#pragma once

#include <QString>

namespace kr471 {

// The display form of a stored step: sentence step 0012 -> A012; M step 2005 -> M5.0,
// 2012 -> M012, 2215 -> M1.5. Answers "" for a stored text that is no step code of either kind.
QString StepDisplayText(const QString& stored);

} // namespace kr471
