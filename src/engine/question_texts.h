// The wording of the engine's questions, as the windows put them and the terminal repeats them beside
// the answer its options give.
#pragma once

#include <string>
#include <string_view>

#include "platform/cp1251.h"

namespace copier {

inline constexpr std::string_view kYes = "Да"_cpv;
inline constexpr std::string_view kNo = "Нет"_cpv;

inline constexpr std::string_view kRescanJobFoldersQuestion =
    "Обновить (найти) все файлы, находящиеся в исходных папках?"_cpv;

inline std::string DeleteUnfinishedTargetQuestion(std::string_view target_path) {
  return "Удалить необработанный файл: "_cp + std::string(target_path) + "?";
}

// The prompt of a job file's question.
inline std::string QuestionValuePrompt(std::string_view wording) {
  return "Введите значение \""_cp + std::string(wording) + "\":";
}

}  // namespace copier
