#!/usr/bin/env bash
# Writes one hostile input: make-input.sh KIND FOLDER EXTENSION
# The source is FOLDER/source.EXTENSION; files it refers to are written beside it, and files it
# must never read are written outside FOLDER (in its parent), holding the word "leaked".
set -euo pipefail
kind=$1 folder=$2 ext=$3
source=$folder/source.$ext
outside=$(dirname "$folder")
xsd='xmlns:xsd="http://www.w3.org/1999/XMLSchema"'

# N copies of a text, without a shell loop.
repeat() { awk -v n="$1" -v t="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%s", t }'; }
# N copies of a text whose "#" is replaced by the copy's number.
numbered() { awk -v n="$1" -v t="$2" 'BEGIN { for (i = 0; i < n; i++) { s = t; gsub("#", i, s); printf "%s", s } }'; }

# A well-formed document of each kind, for the cases that cut or spoil one.
sample() {
  case $ext in
    dtd) printf '<!ELEMENT order (item+)>\n<!ATTLIST order number CDATA #REQUIRED>\n<!ELEMENT item (#PCDATA)>\n' ;;
    xml) printf '<?xml version="1.0"?>\n<order number="1">\n  <item>a thing</item>\n</order>\n' ;;
    xsd) printf '<xsd:schema %s>\n  <xsd:element name="order" type="xsd:string"/>\n</xsd:schema>\n' "$xsd" ;;
  esac
}

# A document whose root holds BODY (for .xml an element "r", for .xsd a 1999 schema).
wrap() {
  case $ext in
    xml) printf '<r>'; cat; printf '</r>' ;;
    xsd) printf '<xsd:schema %s>' "$xsd"; cat; printf '</xsd:schema>' ;;
  esac
}

printf '<leaked/>\n' >"$outside/secret.xml"
printf '<!ELEMENT leaked EMPTY>\n' >"$outside/secret.ent"

case $kind in
  valid) sample >"$source" ;;
  # Enough markup that its schema runs over a few kilobytes.
  broad)
    case $ext in
      dtd) numbered 2000 '<!ELEMENT e# (#PCDATA)>\n' ;;
      xml) numbered 2000 '<e#/>' | wrap ;;
      xsd) numbered 2000 '<xsd:element name="e#" type="xsd:string"/>' | wrap ;;
    esac >"$source" ;;
  empty) : >"$source" ;;
  bom-only) printf '\xef\xbb\xbf' >"$source" ;;
  white-space-only) printf ' \t\r\n  \n' >"$source" ;;
  malformed)
    case $ext in
      dtd) printf '<!ELEMENT order (item+>\n<!ATTLIST order number>\n<!ELEMENT (#PCDATA)>\n<!ENTITY %% broken "\n' ;;
      *) sample | sed 's|</item>|</itemx>|; s|</xsd:schema>|</xsd:schemax>|' ;;
    esac >"$source" ;;
  truncated) sample | head -c 40 >"$source" ;;
  nul-bytes) sample | sed 's/a thing/a\x00thing/; s/item+/it\x00em+/; s/"order"/"or\x00der"/' >"$source" ;;
  invalid-utf8) sample | sed 's/a thing/a \xff\xfe\xc3 thing/; s/item+/item\xc3\x28+/; s/"order"/"or\xe2\x82der"/' >"$source" ;;
  utf16-without-bom) sample | iconv -f UTF-8 -t UTF-16LE >"$source" ;;
  laughs)
    # Each entity holds ten of the one before: the last stands for 10^9 copies.
    case $ext in
      dtd)
        {
          printf '<!ENTITY %% l0 "lol">\n'
          for i in 1 2 3 4 5 6 7 8 9; do printf '<!ENTITY %% l%d "%s">\n' $i "$(repeat 10 "%l$((i - 1));")"; done
          printf '<!ELEMENT lol (#PCDATA)>\n<!ATTLIST lol a CDATA "%%l9;">\n'
        } >"$source" ;;
      *)
        {
          printf '<?xml version="1.0"?>\n<!DOCTYPE r [\n<!ENTITY l0 "lol">\n'
          for i in 1 2 3 4 5 6 7 8 9; do printf '<!ENTITY l%d "%s">\n' $i "$(repeat 10 "&l$((i - 1));")"; done
          printf ']>\n'
          printf '&l9;' | wrap
        } >"$source" ;;
    esac ;;
  self-include)
    printf '<!ENTITY %% self SYSTEM "self.ent">\n%%self;\n<!ELEMENT again EMPTY>\n' >"$folder/self.ent"
    printf '<!ENTITY %% self SYSTEM "self.ent">\n%%self;\n<!ELEMENT root EMPTY>\n' >"$source" ;;
  mutual-include)
    printf '<!ENTITY %% b SYSTEM "b.ent">\n%%b;\n<!ELEMENT fromA EMPTY>\n' >"$folder/a.ent"
    printf '<!ENTITY %% a SYSTEM "a.ent">\n%%a;\n<!ELEMENT fromB EMPTY>\n' >"$folder/b.ent"
    printf '<!ENTITY %% a SYSTEM "a.ent">\n%%a;\n<!ELEMENT root EMPTY>\n' >"$source" ;;
  outside-folder | absolute-path | file-url | http-url)
    case $kind in
      outside-folder) where=../secret ;;
      absolute-path) where=$outside/secret ;;
      file-url) where=file://$outside/secret ;;
      http-url) where=http://127.0.0.1:9/secret ;;
    esac
    case $ext in
      dtd) printf '<!ENTITY %% s SYSTEM "%s.ent">\n%%s;\n<!ELEMENT root EMPTY>\n' "$where" ;;
      xml) printf '<!DOCTYPE r SYSTEM "%s.ent" [\n<!ENTITY s SYSTEM "%s.xml">\n]>\n<r>&s;<k/></r>\n' "$where" "$where" ;;
      xsd) printf '<!DOCTYPE xsd:schema [\n<!ENTITY s SYSTEM "%s.xml">\n]>\n<xsd:schema %s>\n<xsd:include schemaLocation="%s.ent"/>\n<xsd:element name="k">&s;</xsd:element>\n</xsd:schema>\n' "$where" "$xsd" "$where" ;;
    esac >"$source" ;;
  deep-nesting)
    case $ext in
      dtd) { printf '<!ELEMENT a '; repeat 100000 '('; printf 'a'; repeat 100000 ')*'; printf '>\n'; } ;;
      xml) { repeat 100000 '<a>'; repeat 100000 '</a>'; } ;;
      xsd) { repeat 100000 '<xsd:element name="a"><xsd:complexType>'; repeat 100000 '</xsd:complexType></xsd:element>'; } | wrap ;;
    esac >"$source" ;;
  large-attribute)
    value=$(head -c 10000000 /dev/zero | tr '\0' 'v')
    case $ext in
      dtd) printf '<!ELEMENT a EMPTY>\n<!ATTLIST a big CDATA "%s">\n' "$value" ;;
      xml) printf '<r big="%s"/>' "$value" ;;
      xsd) printf '<xsd:element name="a" type="xsd:string" big="%s"/>' "$value" | wrap ;;
    esac >"$source" ;;
  many-attributes)
    case $ext in
      dtd) { printf '<!ELEMENT a EMPTY>\n<!ATTLIST a'; numbered 100000 ' a# CDATA #IMPLIED'; printf '>\n'; } ;;
      xml) { printf '<r'; numbered 100000 ' a#="v"'; printf '/>'; } ;;
      xsd) { printf '<xsd:element name="a" type="xsd:string"'; numbered 100000 ' a#="v"'; printf '/>'; } | wrap ;;
    esac >"$source" ;;
  many-declarations)
    case $ext in
      dtd) numbered 100000 '<!ELEMENT e# (#PCDATA)>\n' ;;
      xml) numbered 100000 '<e#/>' | wrap ;;
      xsd) numbered 100000 '<xsd:element name="e#" type="xsd:string"/>' | wrap ;;
    esac >"$source" ;;
  *) echo "make-input: no input of kind $kind" >&2; exit 2 ;;
esac
