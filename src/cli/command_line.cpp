#include "cli/command_line.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

#include "common/formatting.h"
#include "engine/classification.h"
#include "platform/file_system.h"
#include "platform/name_escape.h"

namespace copier::cli {

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A size in megabytes as a user types it on a terminal: digits with a decimal point or comma. The engine
// reads the comma alone, as the window's field does.
std::optional<std::string> Megabytes(std::string_view text) {
  const std::size_t mark = text.find_first_of(".,");
  if (mark == std::string_view::npos) {
    if (!AllDigits(text)) return std::nullopt;
    return std::string(text);
  }
  if (!AllDigits(text.substr(0, mark)) || !AllDigits(text.substr(mark + 1))) return std::nullopt;
  return std::string(text.substr(0, mark)) + "," + std::string(text.substr(mark + 1));
}

// "да" or "нет", as the usage text names a default that is on or off.
std::string YesNo(bool on) {
  return on ? "да" : "нет";
}

// The folder a path names, spelt without "." and "..": the copy of a source folder takes its name, which
// for "." or "sub/.." would be no name at all. A ".." leads where the system takes it, to the parent of
// the folder a link before it leads to; a path that does not lead anywhere is only tidied.
std::filesystem::path WithoutDots(const std::filesystem::path& absolute) {
  std::filesystem::path resolved = absolute.root_path();
  for (const std::filesystem::path& part : absolute.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      resolved /= part;
      continue;
    }
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::canonical(resolved / part, error);
    resolved = error ? resolved.parent_path() : parent;
  }
  return resolved;
}

class Parser;

// One row of the command line: the names that share a line of the usage text, the placeholder of their
// value (none for a switch), the help text (lines broken by "\n"), and what the option does.
struct OptionRow {
  std::vector<std::string_view> names;
  std::string_view value;
  std::string help;
  std::function<void(Parser&, std::string_view name, const std::string& value)> apply;
};

// The usage text's groups of rows, in their order.
struct OptionGroup {
  std::string_view heading;
  std::vector<OptionRow> rows;
};

const std::vector<OptionGroup>& OptionGroups();

class Parser {
 public:
  ParsedCommandLine Parse(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size() && error_.empty(); ++i) {
      std::string name = arguments[i];
      std::optional<std::string> value;
      if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
      }
      const OptionRow* row = RowNamed(name);
      if (row == nullptr) {
        Fail("неизвестный параметр: " + name);
      } else if (row->value.empty()) {
        if (value) Fail("у параметра " + name + " не бывает значения");
        row->apply(*this, name, "");
      } else {
        if (!value && i + 1 < arguments.size()) value = arguments[++i];
        if (!value) {
          Fail("параметру " + name + " нужно значение");
        } else {
          row->apply(*this, name, *value);
        }
      }
    }
    if (error_.empty()) CheckWhole();
    if (!error_.empty()) return {std::nullopt, error_};
    line_.options.Mode = mode_.value_or(OperationMode::Copy);
    // A dry run leaves no trace, its results file included.
    if (line_.dry_run) line_.options.SaveResults = false;
    return {line_, ""};
  }

  CommandLine& Line() { return line_; }

  void Mode(OperationMode mode) {
    if (mode_) Fail("задайте одну операцию: --copy, --move или --delete");
    mode_ = mode;
  }

  // A path typed on a terminal means what it means to every other tool there: a relative one lies in the
  // current folder, not in the program's folder as a relative folder typed into the window does.
  void Path(const std::string& value, std::string& into) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(value, error);
    const bool as_typed = value.empty() || IsDrivePath(value) || error;  // a drive path names nothing here
    // Every byte of a real path is part of a name, a "\\" or a quote too; only "/" separates.
    into = as_typed ? HeldFromTyped(value) : HeldFromSystem(WithoutDots(absolute).string());
  }

  // Patterns separated by "|", shown one a line in the window's field.
  void Patterns(const std::string& value, std::string& into) { into = SplitAtBars(HeldFromTyped(value)); }

  void Whole(const std::string& value, std::string_view name, std::string& into) {
    if (!AllDigits(value))
      return Fail("значение " + std::string(name) + " должно быть целым числом: " + value);
    into = value;
  }

  void Size(const std::string& value, std::string_view name, std::string& into) {
    const auto megabytes = Megabytes(value);
    if (!megabytes) return Fail("значение " + std::string(name) + " должно быть числом мегабайт: " + value);
    into = *megabytes;
  }

  void Bridge(const std::string& value) {
    // Eighteen digits always fit the count; the transfer never bridges more than a chunk at a time.
    if (!AllDigits(value) || value.size() > 18 || std::stoll(value) < 1) {
      return Fail("значение --bridge должно быть целым числом байт не меньше 1: " + value);
    }
    line_.bridge = std::stoll(value);
  }

  void Answer(const std::string& value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos) return Fail("--answer ждёт ФОРМУЛИРОВКА=ЗНАЧЕНИЕ: " + value);
    line_.answers.emplace_back(HeldFromTyped(value.substr(0, equals)),
                               HeldFromTyped(value.substr(equals + 1)));
  }

 private:
  static const OptionRow* RowNamed(std::string_view name) {
    for (const OptionGroup& group : OptionGroups()) {
      for (const OptionRow& row : group.rows) {
        const bool named = std::find(row.names.begin(), row.names.end(), name) != row.names.end();
        if (named && row.apply) return &row;
      }
    }
    return nullptr;
  }

  void Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }

  void CheckWhole() {
    if (line_.help || line_.version) return;
    const bool from_job = !line_.job_file.empty();
    if (from_job && (!line_.options.SourceFolder.empty() || !line_.options.DestinationFolder.empty())) {
      return Fail("--job не сочетается с --source и --dest: папки задаёт файл задания");
    }
    if (!from_job && line_.options.SourceFolder.empty()) return Fail("нужен --source или --job");
    // A job file holds no operation: run with the wrong one, a delete's results would create folders.
    if (from_job && !mode_) return Fail("с --job укажите операцию: --copy, --move или --delete");
    if (from_job && line_.results_file == line_.job_file) {
      return Fail("результаты нельзя записать поверх файла задания");
    }
  }

  CommandLine line_;
  std::optional<OperationMode> mode_;
  std::string error_;
};

// A switch that sets a field of the command line.
template <typename Set>
auto Switch(Set set) {
  return [set](Parser& parser, std::string_view, const std::string&) { set(parser.Line()); };
}

// A pair of switches, the first name turning the field on and the second off.
auto OnOff(bool OperationOptions::*field) {
  return [field](Parser& parser, std::string_view name, const std::string&) {
    parser.Line().options.*field = !name.starts_with("--no-");
  };
}

// What is done, and to which folders.
std::vector<OptionRow> OperationRows() {
  return {
      {{"--source"},
       "ПАПКА",
       "исходная папка",
       [](Parser& p, std::string_view, const std::string& v) { p.Path(v, p.Line().options.SourceFolder); }},
      {{"--dest"},
       "ПАПКА",
       "конечная папка (для --delete не нужна)",
       [](Parser& p, std::string_view, const std::string& v) {
         p.Path(v, p.Line().options.DestinationFolder);
       }},
      {{"--copy", "--move", "--delete"},
       "",
       "копировать (по умолчанию), переместить или удалить;\nтолько одно из трёх",
       [](Parser& p, std::string_view name, const std::string&) {
         p.Mode(name == "--copy"   ? OperationMode::Copy
                : name == "--move" ? OperationMode::Move
                                   : OperationMode::Delete);
       }},
      {{"--job"},
       "ФАЙЛ",
       "выполнить файл задания (результаты в него не пишутся);\nоперацию файл задания не хранит: её "
       "нужно указать",
       [](Parser& p, std::string_view, const std::string& v) { p.Path(v, p.Line().job_file); }},
      {{"--dry-run"},
       "",
       "только показать, что будет сделано: списки файлов\nс их отметками и итоги; ничего не "
       "создаётся, не\nпишется и не удаляется, файл результатов тоже",
       Switch([](CommandLine& l) { l.dry_run = true; })},
  };
}

// How it is done; each default named is the one a run without the option takes.
std::vector<OptionRow> ParameterRows() {
  const OperationOptions d = TerminalDefaultOptions();
  const auto shown = [](std::string_view held) { return ShownText(held); };
  return {
      {{"--chunk"},
       "БАЙТ",
       "байт на одно чтение и запись (" + shown(d.ChunkSize) + ")",
       [](Parser& p, std::string_view, const std::string& v) {
         p.Whole(v, "--chunk", p.Line().options.ChunkSize);
       }},
      {{"--interval"},
       "МС",
       "длительность одного отрезка работы, миллисекунд (" + shown(d.UpdateInterval) + ")",
       [](Parser& p, std::string_view, const std::string& v) {
         p.Whole(v, "--interval", p.Line().options.UpdateInterval);
       }},
      {{"--priority"},
       "\"Ш1|Ш2\"",
       "шаблоны файлов, обрабатываемых в первую очередь;\nесли такие файлы нашлись, без "
       "--main-list\nобрабатываются только они",
       [](Parser& p, std::string_view, const std::string& v) {
         p.Patterns(v, p.Line().options.PriorityPatterns);
       }},
      {{"--forbid"},
       "\"Ш1|Ш2\"",
       "шаблоны файлов, которые не обрабатываются",
       [](Parser& p, std::string_view, const std::string& v) {
         p.Patterns(v, p.Line().options.ForbiddenPatterns);
       }},
      {{"--min", "--max"},
       "МБАЙТ",
       "диапазон размеров файлов (" + shown(d.MinSizeMB) + " и без верхней границы)",
       [](Parser& p, std::string_view name, const std::string& v) {
         OperationOptions& o = p.Line().options;
         p.Size(v, name, name == "--min" ? o.MinSizeMB : o.MaxSizeMB);
       }},
      {{"--empty-folders", "--no-empty-folders"},
       "",
       "создавать и удалять пустые папки (" + YesNo(d.EmptyFolders) + ")",
       OnOff(&OperationOptions::EmptyFolders)},
      {{"--add-number", "--remove-number"},
       "",
       "добавить или удалить порядковый номер в имени",
       [](Parser& p, std::string_view name, const std::string&) {
         (name == "--add-number" ? p.Line().options.AddNumber : p.Line().options.RemoveNumber) = true;
       }},
      {{"--separator"},
       "ТЕКСТ",
       "разделитель номера (" + shown(d.NumberSeparator) + ")",
       [](Parser& p, std::string_view, const std::string& v) {
         p.Line().options.NumberSeparator = HeldFromTyped(v);
       }},
      {{"--digits"},
       "N",
       "наименьшее число знаков номера (" + shown(d.NumberDigits) + ")",
       [](Parser& p, std::string_view, const std::string& v) {
         p.Whole(v, "--digits", p.Line().options.NumberDigits);
       }},
      {{"--flatten"}, "", "все файлы прямо в конечную папку", Switch([](CommandLine& l) {
         l.options.FlattenToDestination = true;
       })},
      {{"--replace"}, "", "заменять существующие файлы (каждый пишется заново)", Switch([](CommandLine& l) {
         l.options.ReplaceExisting = true;
       })},
      {{"--skip-identical"},
       "",
       "файл, который в конечной папке уже есть с тем же\nразмером и временем изменения, считать "
       "обработанным,\nничего не читая (при перемещении — если и содержимое\nто же); остальные "
       "существующие файлы — ошибка,\nа с --replace заменяются. Повторный запуск\nзаконченного "
       "копирования ничего не читает",
       Switch([](CommandLine& l) { l.options.SkipIdentical = true; })},
      {{"--verify"},
       "",
       "прочитать каждую копию с диска и сравнить с исходным\nфайлом по контрольной сумме; "
       "несовпадение — ошибка,\nисходный файл при перемещении остаётся",
       Switch([](CommandLine& l) { l.options.VerifyCopies = true; })},
      {{"--save-results", "--no-save-results"},
       "",
       "сохранять результаты (" + YesNo(d.SaveResults) + ")",
       OnOff(&OperationOptions::SaveResults)},
      {{"--results"},
       "ФАЙЛ",
       "куда сохранить результаты (иначе датированный файл в папке программы)",
       [](Parser& p, std::string_view, const std::string& v) { p.Path(v, p.Line().results_file); }},
      // Taken out of the arguments before they are parsed (TakeProgramFolderOption); listed for
      // the usage text alone.
      {{"--program-folder"}, "ПАПКА", "папка программы: результаты, журнал ошибок программы", nullptr},
  };
}

// What the terminal answers where a window would ask.
std::vector<OptionRow> AnswerRows() {
  const CommandLine line;
  return {
      {{"--answer"},
       "\"ФОРМУЛИРОВКА=ЗНАЧЕНИЕ\"",
       "ответ на вопрос файла задания (иначе ответ по умолчанию)",
       [](Parser& p, std::string_view, const std::string& v) { p.Answer(v); }},
      {{"--rescan", "--no-rescan"},
       "",
       "обновить список файлов задания из исходных папок (" + YesNo(line.rescan) + ")",
       [](Parser& p, std::string_view name, const std::string&) { p.Line().rescan = name == "--rescan"; }},
      {{"--main-list", "--no-main-list"},
       "",
       "выполнять основной список (да, если нет файлов «в первую очередь»)",
       [](Parser& p, std::string_view name, const std::string&) {
         p.Line().main_list = name == "--main-list";
       }},
      {{"--bridge"},
       "БАЙТ",
       "заполнять нечитаемые места нулями по столько байт;\nбез него повреждённый файл не "
       "обрабатывается,\nа с ним операция с таким файлом завершается с ошибками",
       [](Parser& p, std::string_view, const std::string& v) { p.Bridge(v); }},
      {{"--delete-partial", "--keep-partial"},
       "",
       std::string("после отмены удалить или оставить недописанный файл (") +
           (line.delete_partial ? "удалить" : "оставить") + ")",
       [](Parser& p, std::string_view name, const std::string&) {
         p.Line().delete_partial = name == "--delete-partial";
       }},
      {{"--quiet"},
       "",
       "ничего не выводить, кроме ошибок, списка неудач\nи числа пропущенных файлов",
       Switch([](CommandLine& l) { l.quiet = true; })},
      {{"-h", "--help"}, "", "эта справка", Switch([](CommandLine& l) { l.help = true; })},
      {{"-V", "--version"}, "", "версия программы", Switch([](CommandLine& l) { l.version = true; })},
  };
}

const std::vector<OptionGroup>& OptionGroups() {
  static const std::vector<OptionGroup> groups = {
      {"Операция:", OperationRows()},
      {"Параметры:", ParameterRows()},
      {"Ответы вместо окон:", AnswerRows()},
  };
  return groups;
}

constexpr std::size_t kHelpColumn = 25;

std::size_t Characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// "  --min МБАЙТ, --max МБАЙТ" and its help beside it, from the help column on; a label that reaches the
// column puts the help on the lines below.
std::string UsageRow(const OptionRow& row) {
  std::string label = " ";
  for (const std::string_view name : row.names) {
    label += (label.size() > 1 ? ", " : " ") + std::string(name);
    if (!row.value.empty()) label += " " + std::string(row.value);
  }
  const std::string indent(kHelpColumn, ' ');
  std::string text = label;
  if (Characters(label) < kHelpColumn) {
    text += std::string(kHelpColumn - Characters(label), ' ');
  } else {
    text += "\n" + indent;
  }
  for (const char c : row.help)
    text += c == '\n' ? "\n" + indent : std::string(1, c);
  return text + "\n";
}

}  // namespace

OperationOptions TerminalDefaultOptions() {
  OperationOptions options = DefaultOptions();
  // The largest size a file can have leaves none out; the bound is written into the verdicts of files
  // below --min as a number, as the window writes its own.
  options.MaxSizeMB = FormatGeneral(BytesToMegabytes(std::numeric_limits<std::int64_t>::max()));
  return options;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  return Parser().Parse(arguments);
}

std::string UsageText() {
  std::string text = R"(Использование:
  copier-cli --source ПАПКА [--dest ПАПКА] [--copy|--move|--delete] [параметры]
  copier-cli --job ФАЙЛ --copy|--move|--delete [параметры]

Копирует, перемещает или удаляет файлы исходной папки: сначала собирает их список,
затем переносит по частям, файлы «в первую очередь» раньше остальных. Журнал операции
выводится в стандартный вывод, ход работы на терминале — в стандартный поток ошибок.

)";
  for (const OptionGroup& group : OptionGroups()) {
    text += std::string(group.heading) + "\n";
    for (const OptionRow& row : group.rows)
      text += UsageRow(row);
  }
  return text + R"(
В конце операции с ошибками в стандартный поток ошибок выводится список
неудач: путь относительно исходной папки, вид ошибки и её причина, затем
файлы, в которых нечитаемые места заполнены нулями, с диапазонами байт,
и где записан файл результатов: --job с ним повторяет неудавшиеся файлы.

Ctrl-C отменяет операцию, повторное нажатие закрывает программу.
Код выхода: 0 — без ошибок, 1 — завершено с ошибками, 2 — отменено,
3 — операция не начата, 64 — неверные параметры.
)";
}

std::string VersionText() {
  return "copier-cli " COPIER_VERSION "\n";
}

}  // namespace copier::cli
