# Bash completion for tessarel-cli: the input (a file, new or -), the operations and their
# keyword values, the options, --format's values and file names after -o and --import.
# Works with or without the bash-completion package.

_tessarel_cli()
{
    local cword=$COMP_CWORD
    local cur=${COMP_WORDS[cword]} prev=${COMP_WORDS[cword - 1]}
    local operations="evolve= turn-left turn-right reverse-lr reverse-ud move= random= topology= rule= resize= clear center until-settled= identify"
    local options="-o --import --life --space --export --cut-margin --format --info --stats --help --"
    local topologies="PLAIN PILLERLR PILLERUD TORUS MOBIUSLR MOBIUSUD KLEINLR KLEINUD"
    COMPREPLY=()

    # "topology=TO" arrives as three words when = breaks words (bash's default), as one when not.
    local name="" value=""
    if [[ $cur == "=" ]]; then
        name=$prev value=""
    elif [[ $prev == "=" ]]; then
        name=${COMP_WORDS[cword - 2]} value=$cur
    elif [[ $cur == *=* ]]; then
        name=${cur%%=*} value=${cur#*=}
    fi
    if [[ -n $name ]]; then
        local prefix=""
        [[ $cur == *=* && $cur != "=" ]] && prefix="$name="
        case $name in
        topology)
            local upper=${value^^}
            local k
            for k in $topologies; do
                [[ $k == "$upper"* ]] && COMPREPLY+=("$prefix$k")
            done
            ;;
        rule) [[ -z $value ]] && COMPREPLY=("${prefix}B3/S23") ;;
        esac
        return 0
    fi

    case $prev in
    -o | --import | --stats)
        # --import's margins come first; after them, and after -o, a file name.
        if [[ $prev != --import ]] || [[ $cur != [0-9-]* ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
        return 0
        ;;
    --format)
        mapfile -t COMPREPLY < <(compgen -W "tsl rle cells mc" -- "$cur")
        return 0
        ;;
    --life | --space)
        return 0
        ;;
    esac

    if [[ $cur == -?* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi

    # Has the input been given? Skip the options and the words their values take.
    local i word have_input="" after_import=""
    for ((i = 1; i < cword; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
        -o | --life | --space | --format | --stats) ((i++)) ;;
        --import) ((i++)); after_import=1 ;;
        -*) ;;
        =) ((i++)) ;;
        *) [[ ${COMP_WORDS[i + 1]} == "=" ]] || have_input=1 ;;
        esac
        [[ -n $have_input ]] && break
    done

    if [[ -z $have_input ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        local inputs="new -"
        [[ -n $after_import ]] && inputs="-"
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -W "$inputs" -- "$cur")
        return 0
    fi
    mapfile -t COMPREPLY < <(compgen -W "$operations" -- "$cur")
    # An operation that takes a value goes on right after its =.
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
        compopt -o nospace 2>/dev/null
    fi
    return 0
}
complete -F _tessarel_cli tessarel-cli
