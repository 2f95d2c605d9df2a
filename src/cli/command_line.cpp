#include "cli/command_line.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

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
      if (const auto mode = Modes().find(name); mode != Modes().end()) {
        if (value) Fail("у параметра " + name + " не бывает значения");
        if (mode_) Fail("задайте одну операцию: --copy, --move или --delete");
        mode_ = mode->second;
      } else if (const auto flag = Flags().find(name); flag != Flags().end()) {
        if (value) Fail("у параметра " + name + " не бывает значения");
        flag->second(line_);
      } else if (const auto option = Options().find(name); option != Options().end()) {
        if (!value && i + 1 < arguments.size()) value = arguments[++i];
        if (!value) {
          Fail("параметру " + name + " нужно значение");
        } else {
          option->second(*this, *value);
        }
      } else {
        Fail("неизвестный параметр: " + name);
      }
    }
    if (error_.empty()) CheckWhole();
    if (!error_.empty()) return {std::nullopt, error_};
    line_.options.Mode = mode_.value_or(OperationMode::Copy);
    // A dry run leaves no trace, its results file included.
    if (line_.dry_run) line_.options.SaveResults = false;
    return {line_, ""};
  }

 private:
  using Flag = std::function<void(CommandLine&)>;
  using Option = std::function<void(Parser&, const std::string&)>;

  static const std::map<std::string, OperationMode>& Modes() {
    static const std::map<std::string, OperationMode> modes = {
        {"--copy", OperationMode::Copy},
        {"--move", OperationMode::Move},
        {"--delete", OperationMode::Delete},
    };
    return modes;
  }

  static const std::map<std::string, Flag>& Flags() {
    static const std::map<std::string, Flag> flags = {
        {"--empty-folders", [](CommandLine& l) { l.options.EmptyFolders = true; }},
        {"--no-empty-folders", [](CommandLine& l) { l.options.EmptyFolders = false; }},
        {"--add-number", [](CommandLine& l) { l.options.AddNumber = true; }},
        {"--remove-number", [](CommandLine& l) { l.options.RemoveNumber = true; }},
        {"--flatten", [](CommandLine& l) { l.options.FlattenToDestination = true; }},
        {"--replace", [](CommandLine& l) { l.options.ReplaceExisting = true; }},
        {"--skip-identical", [](CommandLine& l) { l.options.SkipIdentical = true; }},
        {"--verify", [](CommandLine& l) { l.options.VerifyCopies = true; }},
        {"--dry-run", [](CommandLine& l) { l.dry_run = true; }},
        {"--save-results", [](CommandLine& l) { l.options.SaveResults = true; }},
        {"--no-save-results", [](CommandLine& l) { l.options.SaveResults = false; }},
        {"--rescan", [](CommandLine& l) { l.rescan = true; }},
        {"--no-rescan", [](CommandLine& l) { l.rescan = false; }},
        {"--main-list", [](CommandLine& l) { l.main_list = true; }},
        {"--no-main-list", [](CommandLine& l) { l.main_list = false; }},
        {"--delete-partial", [](CommandLine& l) { l.delete_partial = true; }},
        {"--keep-partial", [](CommandLine& l) { l.delete_partial = false; }},
        {"--quiet", [](CommandLine& l) { l.quiet = true; }},
        {"--help", [](CommandLine& l) { l.help = true; }},
        {"-h", [](CommandLine& l) { l.help = true; }},
        {"--version", [](CommandLine& l) { l.version = true; }},
        {"-V", [](CommandLine& l) { l.version = true; }},
    };
    return flags;
  }

  static const std::map<std::string, Option>& Options() {
    static const std::map<std::string, Option> options = {
        {"--source", [](Parser& p, const std::string& v) { p.Path(v, p.line_.options.SourceFolder); }},
        {"--dest", [](Parser& p, const std::string& v) { p.Path(v, p.line_.options.DestinationFolder); }},
        {"--job", [](Parser& p, const std::string& v) { p.Path(v, p.line_.job_file); }},
        {"--results", [](Parser& p, const std::string& v) { p.Path(v, p.line_.results_file); }},
        {"--separator",
         [](Parser& p, const std::string& v) { p.line_.options.NumberSeparator = HeldFromTyped(v); }},
        {"--priority",
         [](Parser& p, const std::string& v) { p.Patterns(v, p.line_.options.PriorityPatterns); }},
        {"--forbid",
         [](Parser& p, const std::string& v) { p.Patterns(v, p.line_.options.ForbiddenPatterns); }},
        {"--chunk",
         [](Parser& p, const std::string& v) { p.Whole(v, "--chunk", p.line_.options.ChunkSize); }},
        {"--interval",
         [](Parser& p, const std::string& v) { p.Whole(v, "--interval", p.line_.options.UpdateInterval); }},
        {"--digits",
         [](Parser& p, const std::string& v) { p.Whole(v, "--digits", p.line_.options.NumberDigits); }},
        {"--min", [](Parser& p, const std::string& v) { p.Size(v, "--min", p.line_.options.MinSizeMB); }},
        {"--max", [](Parser& p, const std::string& v) { p.Size(v, "--max", p.line_.options.MaxSizeMB); }},
        {"--bridge", [](Parser& p, const std::string& v) { p.Bridge(v); }},
        {"--answer", [](Parser& p, const std::string& v) { p.Answer(v); }},
    };
    return options;
  }

  void Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }

  // A path typed on a terminal means what it means to every other tool there: a relative one lies in the
  // current folder, not in the program's folder as a relative folder typed into the window does.
  void Path(const std::string& value, std::string& into) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(value, error);
    const bool as_typed = value.empty() || IsDrivePath(value) || error;  // a drive path names nothing here
    // Every byte of a real path is part of a name, a "\\" or a quote too; only "/" separates.
    into = as_typed ? HeldFromTyped(value) : HeldFromSystem(absolute.string());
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

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  return Parser().Parse(arguments);
}

std::string UsageText() {
  return R"(Использование:
  copier-cli --source ПАПКА [--dest ПАПКА] [--copy|--move|--delete] [параметры]
  copier-cli --job ФАЙЛ --copy|--move|--delete [параметры]

Копирует, перемещает или удаляет файлы исходной папки: сначала собирает их список,
затем переносит по частям, файлы «в первую очередь» раньше остальных. Журнал операции
выводится в стандартный вывод, ход работы на терминале — в стандартный поток ошибок.

Операция:
  --source ПАПКА         исходная папка
  --dest ПАПКА           конечная папка (для --delete не нужна)
  --copy, --move, --delete
                         копировать (по умолчанию), переместить или удалить;
                         только одно из трёх
  --job ФАЙЛ             выполнить файл задания (результаты в него не пишутся);
                         операцию файл задания не хранит: её нужно указать
  --dry-run              только показать, что будет сделано: списки файлов
                         с их отметками и итоги; ничего не создаётся, не
                         пишется и не удаляется, файл результатов тоже
Параметры:
  --chunk БАЙТ           байт на одно чтение и запись (65536)
  --interval МС          длительность одного отрезка работы, миллисекунд (50)
  --priority "Ш1|Ш2"     шаблоны файлов, обрабатываемых в первую очередь;
                         если такие файлы нашлись, без --main-list
                         обрабатываются только они
  --forbid "Ш1|Ш2"       шаблоны файлов, которые не обрабатываются
  --min МБАЙТ, --max МБАЙТ
                         диапазон размеров файлов (0 и 2000)
  --empty-folders, --no-empty-folders
                         создавать и удалять пустые папки (да)
  --add-number, --remove-number
                         добавить или удалить порядковый номер в имени
  --separator ТЕКСТ      разделитель номера (_)
  --digits N             наименьшее число знаков номера (3)
  --flatten              все файлы прямо в конечную папку
  --replace              заменять существующие файлы (каждый пишется заново)
  --skip-identical       файл, который в конечной папке уже есть с тем же
                         размером и временем изменения, считать обработанным,
                         ничего не читая; остальные существующие файлы —
                         ошибка, а с --replace заменяются. Повторный запуск
                         законченного копирования ничего не читает
  --verify               прочитать каждую копию с диска и сравнить с исходным
                         файлом по контрольной сумме; несовпадение — ошибка,
                         исходный файл при перемещении остаётся
  --save-results, --no-save-results
                         сохранять результаты (да)
  --results ФАЙЛ         куда сохранить результаты (иначе датированный файл в папке программы)
  --program-folder ПАПКА папка программы: результаты, журнал ошибок программы
Ответы вместо окон:
  --answer "ФОРМУЛИРОВКА=ЗНАЧЕНИЕ"
                         ответ на вопрос файла задания (иначе ответ по умолчанию)
  --rescan, --no-rescan  обновить список файлов задания из исходных папок (да)
  --main-list, --no-main-list
                         выполнять основной список (да, если нет файлов «в первую очередь»)
  --bridge БАЙТ          заполнять нечитаемые места нулями по столько байт;
                         без него повреждённый файл не обрабатывается
  --delete-partial, --keep-partial
                         после отмены удалить или оставить недописанный файл (удалить)
  --quiet                ничего не выводить, кроме ошибок и списка неудач
  -h, --help             эта справка
  -V, --version          версия программы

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
