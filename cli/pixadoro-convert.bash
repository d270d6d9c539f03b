# bash completion for pixadoro-convert: its options, the values they take, and picture names.
_pixadoro_convert() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    -t | --to | --from)
      COMPREPLY=($(compgen -W 'bmp jpg jpeg png wmf' -- "$cur"))
      return
      ;;
    --png-effort)
      COMPREPLY=($(compgen -W 'fast normal best' -- "$cur"))
      return
      ;;
    -o | --output-dir)
      _filedir -d
      return
      ;;
    --files-from | --report)
      _filedir
      return
      ;;
    -j | --jobs | --quality | --shard)
      return
      ;;
  esac
  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--to --from --output-dir --optimal --delete-source --jobs --recursive
      --no-clobber --force --quiet --strip --strip-all --quality --png-effort --files-from --null --dry-run --shard --report
      --help --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  _filedir '@(bmp|jpg|jpeg|png|wmf)'
}
complete -F _pixadoro_convert pixadoro-convert
