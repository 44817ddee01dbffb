# The completion itself. The words it offers are defined above this part, written at build
# time from zquiver-ctl's own tables: _zquiver_ctl_commands, the names of the functions,
# representations, samplings and presets, _zquiver_ctl_options COMMAND (the options a command
# takes; no command: those taken before one) and _zquiver_ctl_value OPTION (what the option's
# value names: functions, representations, samplings, presets, directory, file or value).

_zquiver_ctl() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--function=s": bash splits at the "=", so the option is the word before it.
  if [[ $cur == = ]]; then
    cur= prev=${COMP_WORDS[COMP_CWORD - 1]}
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  # The command word: the first word that is neither an option nor an option's value.
  local command= i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ $word == -* ]]; then
      [[ $word != *=* && -n $(_zquiver_ctl_value "$word") ]] && ((i++))
    elif [[ $word != = ]]; then
      command=$word
      break
    fi
  done

  local words=
  case $(_zquiver_ctl_value "$prev") in
    functions) words=$_zquiver_ctl_functions ;;
    representations) words=$_zquiver_ctl_representations ;;
    samplings) words=$_zquiver_ctl_samplings ;;
    presets) words=$_zquiver_ctl_presets ;;
    directory)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return ;;
    file)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return ;;
    value) return ;;  # a number or a complex number: nothing to offer
    *)
      if [[ $cur == -* ]]; then
        words=$(_zquiver_ctl_options "$command")
      elif [[ -z $command ]]; then
        words=$_zquiver_ctl_commands
      elif [[ $command == help ]]; then
        ((i + 1 == COMP_CWORD)) && words=$_zquiver_ctl_commands
      elif [[ $command == export ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
      fi ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}
complete -F _zquiver_ctl zquiver-ctl
