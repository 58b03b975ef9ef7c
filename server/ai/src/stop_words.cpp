/*
 * Builds two fixed vocabularies of Russian and English words: function, question and common words
 * for isStopWord, and frequent general nouns for isGeneralWord. Each vocabulary is made from
 * space-separated UTF-8 literals into a QSet on the first call. A function-local static then holds
 * it for every later lookup. Lookups are exact and case-sensitive against lower-case input. Only
 * isStopWord also retries a word with "ё" folded to "е".
 */
#include "stop_words.h"

#include <QSet>
#include <QStringList>

namespace tavrin::ai {

namespace {

// The words of space-separated lists.
template <std::size_t N> QSet<QString> wordSet(const char *const (&lists)[N]) {
    QSet<QString> words;
    // N is deduced from the array, so a new list added to an initializer needs no count.
    for (const char *list : lists) {
        // SkipEmptyParts drops the empty pieces that doubled spaces would leave. A word listed
        // twice is stored once.
        for (const QString &word : QString::fromUtf8(list).split(u' ', Qt::SkipEmptyParts)) {
            words.insert(word);
        }
    }
    return words;
}

QSet<QString> buildStopWords() {
    // Adjacent literals join into one string, so every piece but the last of a language ends in a
    // space; without it "для " "до" would read as the single word "длядо". Hyphenated "всё-таки"
    // and apostrophe forms such as "aren't" are single entries, matched only when the caller's
    // word keeps that punctuation.
    const char *const lists[] = {
        // Russian
        "а без более бы был была были было быть в вам вас весь во вот все всего всех всё вы где да даже для "
        "до "
        "его ее её если есть еще ещё же за здесь и из или им их к как какая какие какой когда кто ли либо "
        "между меня мне может можно мой мы на над надо наш не него нее неё нет ни них но ну о об однако он "
        "она "
        "они оно от очень по под после потому при про с сам свой себя со так также такой там те тем то того "
        "тоже той только том ты у уже хотя чего чей чем что чтобы чье чья эта эти это этого этой этом этот я "
        "будет будут был бывает было ведь вообще всегда говорит говорят даже день раз два три год года лет "
        "который которая которое которые которых которым которой котором которую "
        "один одна одно одни одной одного одному одним одну одних время сейчас теперь тогда тут туда сюда "
        "почему зачем сколько какое каков "
        "нам нас ним ней нему нею ему ей ими себе собой тебе тебя вами ваш ваша ваше ваши наша наше наши "
        "мой моя мое моё мои твой твоя этим этих этими тех теми такие такая такое таких всю вся всем всеми "
        "чтоб либо нибудь кроме через перед около вокруг среди против вместо ради вдоль "
        "стал стала стали стало может могут мог могла могли можно нужно надо должен должна должны "
        "очень много мало больше меньше лучше хорошо просто именно например также поэтому поскольку "
        "чём причём зачем сами сам сама само свои своих своим своей свою своё свое всё-таки "
        "ответь вопрос текст",
        // English
        "a about above after again against all also am an and any are aren't as at be because been before "
        "being "
        "below between both but by can can't cannot could couldn't did didn't do does doesn't doing don't "
        "down "
        "during each few for from further had hadn't has hasn't have haven't having he he'd he'll he's her "
        "here "
        "here's hers herself him himself his how how's i i'd i'll i'm i've if in into is isn't it it's its "
        "itself "
        "let's me more most mustn't my myself no nor not of off on once only or other ought our ours "
        "ourselves out "
        "over own same shan't she she'd she'll she's should shouldn't so some such than that that's the "
        "their "
        "theirs them themselves then there there's these they they'd they'll they're they've this those "
        "through "
        "to too under until up very was wasn't we we'd we'll we're we've were weren't what what's when "
        "when's "
        "where where's which while who who's whom why why's with won't would wouldn't you you'd you'll "
        "you're "
        "you've your yours yourself yourselves said says say just like will one two three new year years "
        "also "
        "get got make made many much may might must us told according since still even well back now way "
        "first last time people going know think really want see use used including however another around "
        "across per via yet though although whether every",
    };
    return wordSet(lists);
}

QSet<QString> buildGeneralWords() {
    // These are dictionary forms, not forms as written. Both "ребёнок" and "ребенок" are listed
    // because isGeneralWord does no "ё" folding. Repeats such as "сторона", "слово" and "неделя"
    // collapse in the set.
    const char *const lists[] = {
        // Russian: the most frequent nouns of general texts
        "год человек время дело жизнь день рука раз работа слово место лицо друг глаз вопрос дом сторона "
        "страна мир случай голова ребёнок ребенок сила конец вид система часть город отношение женщина "
        "деньги земля машина вода отец проблема час право нога решение дверь образ история власть закон "
        "голос тысяча книга возможность результат ночь стол имя область статья число компания народ жена "
        "группа развитие процесс условие средство начало свет пора путь душа уровень форма связь минута "
        "улица вечер качество мысль мать действие месяц государство язык взгляд мама век цель общество "
        "деятельность организация порядок момент помощь ситуация роль смысл состояние внимание тело "
        "сын мера смерть программа задача окно разговор семья информация положение центр ответ муж автор "
        "стена интерес правило мужчина идея совет сердце движение вещь материал неделя чувство глава ряд "
        "причина цена план речь точка основа данные мнение ход срок опыт судьба девушка очередь член "
        "количество событие объект значение период шаг пример тип позиция способ сторона утро слово "
        "вариант часть половина место неделя минута секунда итог фраза любой пара большинство "
        "миллион миллиард рубль процент сутки лето зима весна осень утро вечер ночь час",
        // English
        "people time year way day thing man world life hand part child eye woman place work week case "
        "point number group problem fact lot thing things percent million billion today yesterday "
        "week weeks month months days times ways parts",
    };
    return wordSet(lists);
}

} // namespace

bool isGeneralWord(const QString &lowerLemma) {
    // The set is built on the first call, and C++11 makes that initialisation thread-safe; later
    // calls only read it.
    static const QSet<QString> words = buildGeneralWords();
    // "Год" or "года" is not found, only "год", so callers must pass the lower-case dictionary
    // form.
    return words.contains(lowerLemma);
}

// A word with "ё" that the list lacks, such as "всём", is retried as "всем", which is listed. A
// word without "ё" costs one lookup.
bool isStopWord(const QString &lowerWord) {
    static const QSet<QString> words = buildStopWords();
    // Russian texts write "ё" as "е" as often as not.
    return words.contains(lowerWord) ||
           (lowerWord.contains(u'ё') && words.contains(QString(lowerWord).replace(u'ё', u'е')));
}

} // namespace tavrin::ai
