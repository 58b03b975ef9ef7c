#pragma once

// Tags for a text: its most characteristic nouns and names in their dictionary forms ("клуба" is
// "клуб", "Москвы" is "Москва"), and the adjective-and-noun phrases it repeats ("железная
// дорога"). A term is characteristic when it recurs across the text, stands in its title or lead,
// and is not one of the nouns every article uses.

#include "russian_morphology.h"
#include "stemmer.h"
#include "text_analysis.h"

#include <QStringList>

namespace tavrin::ai {

// Three to six tags (fewer only when the text has fewer terms), none of them one of
// `existingTags` by letter case or stem.
QStringList suggestTags(const AnalysedText &text, const QStringList &existingTags, Stemmer &stemmer,
                        RussianMorphology &morphology);

} // namespace tavrin::ai
