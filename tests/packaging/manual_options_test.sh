#!/usr/bin/env bash
# The manual page of tolvera-cli and the program's own --help name the same
# commands and options:
#   manual_options_test.sh TOLVERA_CLI PAGE_SOURCE
# - every command of `tolvera-cli --help` has its entry under COMMANDS, and back;
# - the options a command's usage line names (`tolvera-cli COMMAND --help`) are
#   those its entry's first line names;
# - every option that any --help mentions is described under OPTIONS, and every
#   option described there is mentioned by some --help.
# Each failure says which option or command is missing where.
set -euo pipefail
cli=$1
page=$2
page_name="tolvera-cli(1) ($page)"
failures=()
missing() { failures+=("$*"); }

# Options as words of their own: "-o", "--no-history"; not the "-cli" of
# "tolvera-cli" nor the "-MM" of "YYYY-MM-DD".
options_in() { { grep -oP '(?<![[:alnum:]_-])--?[a-z][a-z0-9-]*' || true; } | sort -u; }
section() { awk -v name="$1" '/^# /{on = ($0 == "# " name); next} on' "$page"; }
# A command's entry under COMMANDS: its first line is the command's synopsis.
entry_synopsis() { section COMMANDS | awk -v start="*$1*" 'index($0, start) == 1 && !seen {print; seen = 1}'; }
help_of() {
    "$cli" "$@" --help || { echo "FAIL: \`tolvera-cli ${*:+$* }--help\` failed ($?)" >&2; exit 1; }
}
lacking() { comm -23 <(printf '%s\n' "$1" | sed '/^$/d') <(printf '%s\n' "$2" | sed '/^$/d'); }

program_help=$(help_of)
help_commands=$(printf '%s\n' "$program_help" |
    awk '/^命令：/{on = 1; next} on && /^$/{on = 0} on' | awk '{print $1}' | sort -u)
page_commands=$(section COMMANDS | { grep -oP '^\*\K[a-z]+(?=\*)' || true; } | sort -u)
[[ -n $help_commands ]] || missing "\`tolvera-cli --help\` lists no commands under 命令："
for command in $(lacking "$help_commands" "$page_commands"); do
    missing "\`tolvera-cli --help\` lists the command $command; $page_name has no entry for it under COMMANDS"
done
for command in $(lacking "$page_commands" "$help_commands"); do
    missing "$page_name has an entry for the command $command under COMMANDS; \`tolvera-cli --help\` does not list it"
done

page_options=$(section OPTIONS | options_in)
all_help_options=$(printf '%s\n' "$program_help" | options_in)
for option in $(lacking "$all_help_options" "$page_options"); do
    missing "\`tolvera-cli --help\` mentions $option; $page_name does not describe it under OPTIONS"
done

for command in $help_commands; do
    command_help=$(help_of "$command")
    help_usage=$(printf '%s\n' "$command_help" | awk '/用法/ && !seen {print; seen = 1}' | options_in)
    entry_usage=$(entry_synopsis "$command" | options_in)
    for option in $(lacking "$help_usage" "$entry_usage"); do
        missing "\`tolvera-cli $command --help\` names $option in its usage line; $page_name's entry for $command under COMMANDS does not name it in its first line"
    done
    for option in $(lacking "$entry_usage" "$help_usage"); do
        missing "$page_name's entry for $command under COMMANDS names $option in its first line; the usage line of \`tolvera-cli $command --help\` does not"
    done
    command_options=$(printf '%s\n' "$command_help" | options_in)
    for option in $(lacking "$command_options" "$page_options"); do
        missing "\`tolvera-cli $command --help\` mentions $option; $page_name does not describe it under OPTIONS"
    done
    all_help_options=$(printf '%s\n%s\n' "$all_help_options" "$command_options" | sort -u)
done

for option in $(lacking "$page_options" "$all_help_options"); do
    missing "$page_name describes $option under OPTIONS; neither \`tolvera-cli --help\` nor any command's --help mentions it"
done

if ((${#failures[@]})); then
    printf 'FAIL: %s\n' "${failures[@]}" >&2
    exit 1
fi
echo "manual options test: ok ($(wc -w <<<"$page_options") options, $(wc -w <<<"$page_commands") commands)"
