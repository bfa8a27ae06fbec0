# cmake -DCMARK=<cmark-gfm> -DIN=<guide.LANG.md> -DOUT=<guide.LANG.html> -P RenderGuide.cmake
# A guide as one HTML page any Windows browser opens: cmark-gfm renders the
# Markdown (tables on; raw HTML in the Markdown is not passed through), wrapped
# in a UTF-8 page with a small stylesheet. Links between the guides point at
# their HTML.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMARK} --validate-utf8 --extension table --extension autolink
                        --extension strikethrough --to html ${IN}
                OUTPUT_VARIABLE body COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "href=\"(guide\\.[A-Za-z-]+)\\.md([#\"])" "href=\"\\1.html\\2" body "${body}")
string(REGEX REPLACE ">(guide\\.[A-Za-z-]+)\\.md</a>" ">\\1.html</a>" body "${body}")

# The language from the file name (guide.zh-CN.md -> zh-CN), the title from the
# first heading.
get_filename_component(name ${IN} NAME_WE)
get_filename_component(ext ${IN} EXT)
string(REGEX REPLACE "^\\.([A-Za-z-]+)\\.md$" "\\1" lang "${ext}")
file(STRINGS ${IN} headings REGEX "^# " LIMIT_COUNT 1 ENCODING UTF-8)
string(REGEX REPLACE "^# +" "" title "${headings}")
string(REPLACE "&" "&amp;" title "${title}")
string(REPLACE "<" "&lt;" title "${title}")
string(REPLACE ">" "&gt;" title "${title}")

set(style [=[
body { font-family: "Microsoft YaHei", "Segoe UI", Arial, sans-serif; font-size: 15px;
       line-height: 1.55; max-width: 60em; margin: 1.5em auto; padding: 0 1em; color: #222; }
h1, h2, h3 { line-height: 1.25; }
h2 { border-bottom: 1px solid #ccc; padding-bottom: 0.2em; margin-top: 1.8em; }
code, pre { font-family: Consolas, "Courier New", monospace; font-size: 14px; }
code { background: #f3f3f3; padding: 0 0.2em; }
pre { background: #f6f6f6; border: 1px solid #ddd; padding: 0.6em 0.8em; overflow-x: auto; }
pre code { background: none; padding: 0; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
th { background: #eee; }
img { max-width: 100%; }
]=])
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"${lang}\">
<head>
<meta charset=\"utf-8\">
<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">
<title>${title}</title>
<style>
${style}</style>
</head>
<body>
${body}</body>
</html>
")
