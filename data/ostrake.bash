# bash completion for ostrake                                      -*- shell-script -*-
# Commands and options are those of `ostrake --help` (tests/package/CompletionTest.cpp checks
# that every one of them is offered); level files are .phd and .tub in any case.

# Folders below the word being completed.
_ostrake_folders()
{
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$1")
}

# Any file or folder.
_ostrake_files()
{
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

# Level files, and folders to reach them.
_ostrake_levels()
{
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(
        compgen -d -- "$1"
        compgen -f -X '!*.[Pp][Hh][Dd]' -- "$1"
        compgen -f -X '!*.[Tt][Uu][Bb]' -- "$1"
    )
}

_ostrake()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # The command is the first word that is not an option.
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} != -* ]]; then
            command=${COMP_WORDS[i]}
            break
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '-h --help --version' -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W 'capture generate join check list coverage preview' -- "$cur")
        fi
        return 0
    fi

    case $prev in
        --into)
            _ostrake_folders "$cur"
            return 0
            ;;
        -o | --output)
            if [[ $command == preview ]]; then
                _ostrake_folders "$cur"
                return 0
            fi
            ;;
    esac
    case $prev in
        -o | --output | --html)
            _ostrake_files "$cur"
            return 0
            ;;
    esac

    if [[ $cur == -* ]]; then
        local options='-h --help'
        case $command in
            capture) options+=' --into --nested' ;;
            generate | join | check | list) options+=' -o --output' ;;
            coverage) options+=' -o --output --html' ;;
            preview) options+=' -o --output' ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi

    case $command in
        capture) _ostrake_levels "$cur" ;;
        generate | check | list) _ostrake_folders "$cur" ;;
        join) _ostrake_files "$cur" ;;
        coverage | preview)
            # The pack folder first, then level files.
            local words=0
            for ((i = 1; i < COMP_CWORD; i++)); do
                case ${COMP_WORDS[i]} in
                    -o | --output | --html) ((i++)) ;;
                    -*) ;;
                    *) ((words++)) ;;
                esac
            done
            if ((words < 2)); then
                _ostrake_folders "$cur"
            else
                _ostrake_levels "$cur"
            fi
            ;;
    esac
    return 0
} &&
    complete -F _ostrake ostrake
