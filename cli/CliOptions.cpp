/*
 * Turns the words of the command line into a CliOptions, or into one message that says what is
 * wrong with them. ParseCliArguments runs Parse, which walks the words once from left to right:
 * options fill their fields, the first other word becomes INPUT, and each later one goes through
 * ParseOperation, which keeps the operations in the order given. The helpers below them report a
 * bad word by throwing through Fail, so the first error ends the parse. Checks that involve
 * several options wait until every word has been read, because options may stand anywhere. The
 * usage text and the hint at the end are fixed strings for the caller to print.
 */
#include "CliOptions.h"

#include "CCellGrid.h"
#include "CellTypes.h"
#include "PatternIO.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

// Bounds both the offsets of move and the margins of --import, in either direction. CliUsage
// spells the same limit out as text, so the two must change together.
constexpr std::int32_t kMaxOffset = 32000;

// Carries a finished message from Fail up to ParseCliArguments. It does not derive from
// std::exception, so a handler for that type would let it pass.
struct UsageError {
    std::string message;
};

// The noreturn attribute matters to the callers: IntValue dereferences its optional right after
// the check, and ParseOperation ends in a call to Fail instead of a return.
[[noreturn]] void Fail(std::string message) { throw UsageError { std::move(message) }; }

// A whole decimal integer (optional sign, digits, nothing else) in lo..hi.
std::optional<std::int64_t> ParseInt(std::string_view text, std::int64_t lo, std::int64_t hi)
{
    std::size_t i = 0;
    bool negative = false;
    // The index moves past the sign in the same step that tests it, so a second sign, as in "+-5",
    // meets the digit test below and is refused.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Catches both an empty text and a lone sign; without it they would read as 0.
    if (i == text.size())
        return std::nullopt;
    std::int64_t v = 0;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        // The cast keeps bytes above 127 from reaching isdigit as negative values, for which its
        // behaviour is undefined.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        const int digit = text[i] - '0';
        // Tests before multiplying, since signed overflow is undefined. With v at
        // 922337203685477580, a next digit of 7 passes and gives exactly INT64_MAX, while an 8
        // lowers the bound to 922337203685477579 and sets tooLarge.
        if (v > (INT64_MAX - digit) / 10)
            tooLarge = true; // far out of any range; stays out
        else
            v = v * 10 + digit;
    }
    if (tooLarge)
        return std::nullopt;
    // v lies in 0..INT64_MAX here, so the negation cannot overflow. The lowest number that can be
    // read is therefore -INT64_MAX, not INT64_MIN.
    if (negative)
        v = -v;
    if (v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::string Quote(std::string_view word) { return "'" + std::string(word) + "'"; }

// Words a range for an error message. An upper end of INT32_MAX or more is left out as no
// practical limit, so evolve reports "a whole number of 0 or more", while random reports "a whole
// number from 0 to 100".
std::string RangeText(std::int64_t lo, std::int64_t hi)
{
    if (hi >= INT32_MAX)
        return "a whole number of " + std::to_string(lo) + " or more";
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// Reads the value of an operation or throws. The word is the whole argument as typed and serves
// only the message; what names the quantity in it.
std::int64_t IntValue(
    std::string_view word, std::string_view value, std::int64_t lo, std::int64_t hi, std::string_view what)
{
    const auto v = ParseInt(value, lo, hi);
    if (!v)
        Fail("bad value in " + Quote(word) + ": " + std::string(what) + " must be " + RangeText(lo, hi));
    return *v;
}

// Reads two integers separated by a comma, both held to the same range. The callers' ranges have
// to fit in 32 bits, because the results are narrowed without a further check.
void PairValue(std::string_view word, std::string_view value, std::int64_t lo, std::int64_t hi,
    std::string_view what, std::int32_t& a, std::int32_t& b)
{
    // Only the first comma splits. In "10,10,5" the second part is "10,5", which ParseInt refuses
    // at its comma, so three numbers fail just as one does.
    const auto comma = value.find(',');
    const auto first
        = comma == std::string_view::npos ? std::nullopt : ParseInt(value.substr(0, comma), lo, hi);
    const auto second
        = comma == std::string_view::npos ? std::nullopt : ParseInt(value.substr(comma + 1), lo, hi);
    if (!first || !second)
        Fail("bad value in " + Quote(word) + ": expected " + std::string(what) + ", each "
            + RangeText(lo, hi));
    // Written only once both halves are valid, so a and b keep their former values when Fail
    // throws.
    a = static_cast<std::int32_t>(*first);
    b = static_cast<std::int32_t>(*second);
}

// The rule as the pattern files and the module read it (PatternFile's ParseRule).
void RuleValue(std::string_view word, std::string_view value, CliOperation& op)
{
    // ParseRule has to be given a place for its own error text, but the message below takes its
    // place, as it quotes the word and shows the accepted forms.
    std::string error;
    if (!ParseRule(value, op.born, op.survive, error))
        Fail("bad rule in " + Quote(word)
            + ": expected B<counts>/S<counts> or the survival-first <counts>/<counts>, each count a "
              "digit 0 to 8 at most once, e.g. rule=B3/S23");
}

std::int32_t ParseTopology(std::string_view word, std::string_view value)
{
    // A negative result means that no topology has this name; other results are the value stored
    // in the operation.
    const int t = TopologyFromAnyCase(value);
    if (t < 0)
        Fail("unknown topology in " + Quote(word) + ": use one of " + TopologyKeywordList());
    return t;
}

// The operations without a value and those with one.
struct Plain {
    std::string_view name;
    CliOpKind kind;
};
// ParseOperation and IsOperationWord both search this table, so an entry added here is recognised
// by both without further code.
constexpr Plain kPlain[] = {
    { "turn-left", CliOpKind::TurnLeft },
    { "turn-right", CliOpKind::TurnRight },
    { "reverse-lr", CliOpKind::ReverseLR },
    { "reverse-ud", CliOpKind::ReverseUD },
    { "clear", CliOpKind::Clear },
    { "center", CliOpKind::Center },
    { "identify", CliOpKind::Identify },
};
struct Valued {
    std::string_view name;
    CliOpKind kind;
    // An example of correct use, quoted when the value is missing: "evolve" alone is answered with
    // "needs a value, as in evolve=N".
    std::string_view form;
};
// An entry here also needs a case in the switch of ParseOperation, which reads its value. The
// names must differ from those in kPlain, which is searched first.
constexpr Valued kValued[] = {
    { "evolve", CliOpKind::Evolve, "evolve=N" },
    { "until-settled", CliOpKind::UntilSettled, "until-settled=MAX" },
    { "move", CliOpKind::Move, "move=DX,DY" },
    { "random", CliOpKind::Random, "random=PERCENT" },
    { "topology", CliOpKind::Topology, "topology=KEYWORD" },
    { "rule", CliOpKind::Rule, "rule=B3/S23" },
    { "resize", CliOpKind::Resize, "resize=W,H" },
};

// Splits the word at its first '=' and looks the name up, first among the operations without a
// value, then among those with one. Names are compared whole and with case, so "Evolve=5" is
// unknown. The result keeps the word as typed beside its kind and values.
CliOperation ParseOperation(const std::string& word)
{
    CliOperation op;
    op.word = word;
    const auto eq = word.find('=');
    const std::string_view name = std::string_view(word).substr(0, eq);
    // No '=' and nothing after the '=' are kept apart: "clear" is accepted, but "clear=" counts as
    // having a value and is refused. For the valued operations both forms fail alike.
    const std::optional<std::string_view> value
        = eq == std::string::npos ? std::nullopt : std::optional(std::string_view(word).substr(eq + 1));

    for (const auto& p : kPlain) {
        if (name == p.name) {
            if (value)
                Fail(Quote(word) + ": " + std::string(p.name) + " takes no value");
            op.kind = p.kind;
            return op;
        }
    }

    for (const auto& v : kValued) {
        if (name != v.name)
            continue;
        if (!value || value->empty())
            Fail(Quote(word) + ": " + std::string(v.name) + " needs a value, as in " + std::string(v.form));
        op.kind = v.kind;
        switch (v.kind) {
        case CliOpKind::Evolve:
            op.a = IntValue(word, *value, 0, INT64_MAX, "the number of generations");
            break;
        case CliOpKind::UntilSettled:
            op.a = IntValue(word, *value, 0, INT64_MAX, "the most generations");
            break;
        case CliOpKind::Move: {
            // PairValue writes through 32-bit references, so the first number passes through a
            // local before it goes into op.a; the second goes straight into op.b.
            std::int32_t dx = 0;
            PairValue(word, *value, -kMaxOffset, kMaxOffset, "two offsets DX,DY", dx, op.b);
            op.a = dx;
            break;
        }
        case CliOpKind::Random:
            op.a = IntValue(word, *value, 0, 100, "the percentage");
            break;
        case CliOpKind::Topology:
            op.a = ParseTopology(word, *value);
            break;
        case CliOpKind::Rule:
            RuleValue(word, *value, op);
            break;
        case CliOpKind::Resize: {
            std::int32_t width = 0;
            PairValue(word, *value, CCellGrid::kMinSize, CCellGrid::kMaxSize, "two sizes W,H", width, op.b);
            op.a = width;
            break;
        }
        // kValued holds none of these kinds, so these cases are not reached. Naming them in place
        // of a default lets a compiler warn when a new kind is missing from the switch.
        case CliOpKind::TurnLeft:
        case CliOpKind::TurnRight:
        case CliOpKind::ReverseLR:
        case CliOpKind::ReverseUD:
        case CliOpKind::Clear:
        case CliOpKind::Center:
        case CliOpKind::Identify:
            break;
        }
        return op;
    }
    Fail("unknown operation " + Quote(word));
}

// Whether the word names an operation, even one with a bad value.
bool IsOperationWord(const std::string& word)
{
    // Without an '=' find returns npos, and substr then takes the whole word.
    const std::string_view name = std::string_view(word).substr(0, word.find('='));
    return std::any_of(std::begin(kPlain), std::end(kPlain), [&](const Plain& p) { return p.name == name; })
        || std::any_of(
            std::begin(kValued), std::end(kValued), [&](const Valued& v) { return v.name == name; });
}

// The letter fields of the dialogs hold at most two characters.
std::string LetterValue(std::string_view option, const std::string& value)
{
    if (value.size() > 2)
        Fail("bad value " + Quote(value) + " for " + std::string(option) + ": use up to two characters");
    return value;
}

// Fills o as it goes, so when it throws, the fields set by earlier words stay set. The repeated -o
// and --stats are refused; for the other options that take a value, the last one given wins.
void Parse(const std::vector<std::string>& args, CliOptions& o)
{
    bool haveInput = false;
    bool optionsEnded = false;
    // These two record that the option was typed. The strings cannot show it, since an empty one
    // is a valid choice for --export and a typed one may equal the default.
    bool lifeGiven = false;
    bool spaceGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Takes the word after the option and moves the loop's index past it, so that it is not
        // read again as a word of its own. It is taken whatever it looks like, which lets "-o -"
        // and "--import -5,-5" work.
        const auto next = [&](std::string_view what) -> const std::string& {
            if (i + 1 >= args.size())
                Fail(word + " needs " + std::string(what));
            return args[++i];
        };
        // A single "-" is too short to be an option and falls through to become INPUT, standing
        // for standard input. After "--" no word is taken as an option.
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            if (word == "--") {
                optionsEnded = true;
            } else if (word == "--help" || word == "-h") {
                // The loop goes on, so a bad word elsewhere on the line is still an error; only
                // the checks after the loop are skipped.
                o.help = true;
            } else if (word == "-o") {
                if (o.hasOutput)
                    Fail("-o given twice");
                o.output = next("a file name (or - for standard output)");
                if (o.output.empty())
                    Fail("-o needs a file name (or - for standard output)");
                o.hasOutput = true;
            } else if (word == "--import") {
                const std::string& value = next("the margins LR,TB (e.g. --import 10,10)");
                // Joined again so that the message quotes the option with its value, as in "bad
                // value in '--import 5'".
                const std::string shown = "--import " + value;
                PairValue(shown, value, -kMaxOffset, kMaxOffset, "two margins LR,TB", o.importLR, o.importTB);
                o.importPicture = true;
            } else if (word == "--life") {
                // Empty is fine for --export (live cells write nothing); --import is checked below.
                o.life = LetterValue(word, next("a string (e.g. --life O)"));
                lifeGiven = true;
            } else if (word == "--space") {
                o.space = LetterValue(word, next("a string (e.g. --space .)"));
                spaceGiven = true;
            } else if (word == "--format") {
                const std::string& value = next("a format: tsl, rle, cells or mc");
                o.format = FormatFromWord(value);
                if (!o.format)
                    Fail("unknown format " + Quote(value) + " for --format: use tsl, rle, cells or mc");
            } else if (word == "--export") {
                o.exportPicture = true;
            } else if (word == "--cut-margin") {
                o.cutMargin = true;
            } else if (word == "--info") {
                o.info = true;
            } else if (word == "--stats") {
                // The name itself serves as the mark that the option was given, which works
                // because an empty name is refused below.
                if (!o.statsFile.empty())
                    Fail("--stats given twice");
                o.statsFile = next("a file name for the statistics (e.g. --stats run.csv)");
                if (o.statsFile.empty() || o.statsFile == "-")
                    Fail("--stats needs a file name (e.g. --stats run.csv)");
            } else {
                Fail("unknown option " + Quote(word));
            }
            continue;
        }
        if (!haveInput) {
            if (word.empty())
                Fail("the INPUT file name is empty");
            // Catches a forgotten INPUT: "evolve=10" as the first word would otherwise be taken
            // for a file name. Even an operation with a bad value counts. After "--" the test is
            // off, so "-- clear" reads a file called clear.
            if (!optionsEnded && IsOperationWord(word))
                Fail("INPUT must come before " + Quote(word)
                    + " (a pattern file, new, or a text picture with --import; ./" + word
                    + " for a file of that name)");
            o.input = word;
            haveInput = true;
            continue;
        }
        o.operations.push_back(ParseOperation(word));
    }
    // Help needs neither an INPUT nor options that fit together, so it is accepted before those
    // checks.
    if (o.help)
        return;
    if (!haveInput)
        Fail("no INPUT given (a pattern file, new, or a text picture with --import)");
    if (o.format && o.exportPicture)
        Fail("--format and --export are two ways to choose the output: give one");
    if (o.format && !o.hasOutput)
        Fail("--format needs -o OUTPUT");
    if (o.exportPicture && !o.hasOutput)
        Fail("--export needs -o OUTPUT");
    if (o.cutMargin && !o.exportPicture)
        Fail("--cut-margin works only with --export");
    if (spaceGiven && !o.exportPicture)
        Fail("--space works only with --export");
    if (lifeGiven && !o.exportPicture && !o.importPicture)
        Fail("--life works only with --import or --export");
    // Applies even when --export is given too, where an empty string alone would be fine, because
    // both directions share the one --life string.
    if (o.importPicture && o.life.empty())
        Fail("bad value '' for --life: --import needs one or two characters");
}

} // namespace

// The one place where a UsageError is caught; other exceptions, such as std::bad_alloc, pass
// through to the caller. Use the options only when ok is set, as they may be half filled after an
// error, and look at help before input, which may be empty when help was asked for.
CliParseResult ParseCliArguments(const std::vector<std::string>& args)
{
    CliParseResult result;
    try {
        Parse(args, result.options);
        result.ok = true;
    } catch (const UsageError& e) {
        result.error = e.message;
    }
    return result;
}

std::string CliUsageHint() { return "Try 'tessarel-cli --help' for more information."; }

std::string CliUsage()
{
    // The raw string ends at the first closing parenthesis followed directly by a double quote, so
    // the text must not contain that pair. Its limits, names and defaults are typed by hand: a
    // change to the tables or ranges above has to be repeated here.
    return R"(Usage: tessarel-cli INPUT [OPERATION...] [-o OUTPUT] [--format FORMAT] [--info]
                   [--stats FILE.csv]

Reads INPUT into a grid, applies the operations in the order given and writes the result.
Options may stand anywhere.

INPUT
  FILE                  a pattern file, its format found from its content (- for standard
                        input): a Tessarel document (.tsl), RLE (.rle), Macrocell (.mc), Life
                        1.05 or 1.06 (.lif, .life), plaintext (.cells), any of them gzip-compressed
                        (.gz); a file of none of these formats is refused, except that a file named
                        .tsl is read as a document even with a damaged first line
  new                   a fresh grid: 64 x 64, PLAIN, B3/S23, generation 0, all empty
  --import LR,TB FILE   a text picture (- for standard input), placed with LR columns of margin
                        left and right and TB rows top and bottom (-32000..32000; negative
                        margins cut the picture)
  --life S              the string of a live cell in the picture (1 or 2 characters, default O)

  A pattern without a bounded-grid rule suffix gets a PLAIN grid of its own size (at least
  16 x 16) with the pattern at the top-left corner; :Tw,h, :Pw,h, :Kw,h* and :Kw*,h give the
  grid TORUS, PLAIN, KLEINLR or KLEINUD of that size.

OPERATION
  evolve=N              advance N generations (0 or more, up to 9223372036854775807); once the
                        grid is empty, still or repeats with a period up to 1000, whole
                        cycles are skipped, so a settled grid reaches any N at once
  until-settled=MAX     advance until the grid is empty, still or periodic (period up to
                        1000; on a torus a pattern that comes back moved counts too), or
                        for MAX generations; --info then says which, from when
  identify              name the pattern on the grid: still life, oscillator or spaceship
                        with period, population, bounding box and, for a spaceship, its
                        speed and direction (key: value lines, before --info's)
  turn-left, turn-right turn a quarter (the topology turns with the grid)
  reverse-lr, reverse-ud
                        mirror left-right or up-down
  move=DX,DY            shift on the grid's topology (-32000..32000 each)
  center                move the live cells so that their bounding box lies in the middle of
                        the grid (nothing when no cell lives)
  random=PERCENT        fill at random, each cell live with PERCENT % (0..100); the generator is
                        never seeded, so each run draws the same cells
  topology=KEYWORD      PLAIN, PILLERLR, PILLERUD, TORUS, MOBIUSLR, MOBIUSUD, KLEINLR, KLEINUD
  rule=B3/S23           birth and survival counts, digits 0 to 8, or survival first as 23/3
                        (B/S: nothing is born or survives)
  resize=W,H            16..32000 each; the overlap is kept, new cells are empty
  clear                 every cell empty, generation 0

OUTPUT
  -o FILE               write FILE (- or /dev/stdout for standard output) in the format its
                        name ends with: .tsl document, .rle, .cells plaintext, .mc Macrocell,
                        each also with .gz for gzip; any other name gets a document; without -o
                        nothing is written
  --format FORMAT       tsl, rle, cells or mc: write that format whatever the name says (for
                        standard output); a name ending in .gz still compresses
  --export              write a text picture instead, one line per row
  --cut-margin          with --export: only the rectangle around the live cells
  --life S, --space S   the strings of live and other cells (default O and .; up to 2
                        characters, an empty one writes nothing for its cells)
  --info                print size, topology, rule, generation, live cells, their bounding box
                        (bbox: X Y W H, or bbox: none) and density, the share of live cells
                        among those that are no wall (on standard error when the output goes to
                        standard output); after until-settled also "settled: still from G" (or
                        empty, period P, no) and, for a moving cycle, "displacement: DX DY"
  --stats FILE.csv      write generation,population,births,deaths for every generation
                        the evolve and until-settled operations step (not for skipped cycles)
  --help                this text

A file that is replaced is written beside it first and renamed over it when complete, so a
failure never destroys it.

Exit status: 0 done; 1 a file could not be read or written (the message names the file, the line
and what is wrong), not enough memory, or --cut-margin found no live cell ("No Data"), and then
nothing is written; 2 a usage error.

Example:
  tessarel-cli new random=30 topology=TORUS evolve=100 -o soup.tsl --info
  tessarel-cli gun.rle resize=2000,2000 center evolve=1000 -o out.rle
  tessarel-cli soup.tsl evolve=10 --export --cut-margin -o soup.txt
  tessarel-cli --import 10,10 glider.txt evolve=4 -o glider.tsl
  tessarel-cli soup.tsl until-settled=100000 --stats soup.csv --info
  tessarel-cli --import 10,10 glider.txt identify
)";
}
