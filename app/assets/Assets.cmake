# Assets of the App, embedded in its Qt resource:
#   - country flags from npm flag-icons (images/country/<iso code>.svg);
#   - glyphs from npm lucide-static, recoloured for where they sit (images/<name>.svg);
#   - our own drawings in app/assets/images/ (images/<name>.svg);
#   - the tutorial page's code samples in app/assets/code_samples/ (code_samples/<file>).
# Image names follow the views (close, windowMinimize, ...); the images are SVG.

set(QOR_NODE_MODULES ${CMAKE_SOURCE_DIR}/node_modules)

# name=lucide-icon=colour: the glyph lucide-icon drawn in colour, stored as images/<name>.svg.
set(QOR_GLYPHS
  "close=x=#8A94A6"
  "back=chevron-left=#43556B"
  "windowMinimize=minus=#FFFFFF"
  "windowMaximize=square=#FFFFFF"
  "windowNormal=copy=#FFFFFF"
  "windowClose=x=#FFFFFF"
  "arrowDownWhite=chevron-down=#FFFFFF"
  "arrowRightBlue=chevron-right=#4164F6"
  "language=globe=#FFFFFF"
  "dropDown=chevron-down=#43556B"
  "dropUp=chevron-up=#43556B"
  "copy=copy=#4164F6"
  "delete=trash-2=#F44336"
  "editPen=pencil=#4164F6"
  "requestLog=scroll-text=#4164F6"
  "visible=eye=#8A94A6"
  "invisible=eye-off=#8A94A6"
  "head=circle-user=#FFFFFF"
  "personalCenter_account=user=#43556B"
  "personalCenter_email=mail=#43556B"
  "personalCenter_rechargeNormal=wallet=#43556B"
  "personalCenter_rechargeHover=wallet=#4164F6"
  "personalCenter_logoutNormal=log-out=#43556B"
  "personalCenter_logoutHover=log-out=#4164F6"
  "personalCenter_quitNormal=power=#43556B"
  "personalCenter_quitHover=power=#4164F6"
  "bulbBlue=lightbulb=#4164F6"
  "bulbGray=lightbulb=#8A94A6"
  "configSettingBlue=settings=#4164F6"
  "configSettingGray=settings=#8A94A6"
  "checkboxSelected=square-check=#4164F6"
  "checkboxUnselected=square=#C8C8C8"
  "language_sel=circle-dot=#0D80FF"
  "language_hov=circle=#0D80FF"
  "language_nor=circle=#C8C8C8")

# The code samples, one per language tab in tab order: Shell, Node.js, Java, C#, VB, PHP, Python,
# Ruby, Perl, Go (utils/code_samples.cpp names the same files).
set(QOR_CODE_SAMPLES
  sample.sh sample.js Main.java Program.cs Program.vb sample.php sample.py sample.rb sample.pl main.go)

# Writes the recoloured glyphs into the build tree; returns their paths in out_var.
function(qor_generate_glyphs out_var)
  set(generated)
  foreach(entry IN LISTS QOR_GLYPHS)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 icon)
    list(GET parts 2 colour)
    set(source ${QOR_NODE_MODULES}/lucide-static/icons/${icon}.svg)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "Glyph ${icon} is missing: run scripts/setup.sh (npm ci)")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} svg)
    # Qt's SVG renderer does not resolve currentColor, so the colour is written in.
    string(REPLACE "currentColor" "${colour}" svg "${svg}")
    set(target_file ${CMAKE_CURRENT_BINARY_DIR}/assets/images/${name}.svg)
    file(WRITE ${target_file}.tmp "${svg}")
    file(COPY_FILE ${target_file}.tmp ${target_file} ONLY_IF_DIFFERENT)
    file(REMOVE ${target_file}.tmp)
    list(APPEND generated ${target_file})
  endforeach()
  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()

# Adds every asset to target's resource as images/... and code_samples/...
function(qor_add_app_assets target)
  qor_generate_glyphs(glyphs)
  file(GLOB drawn CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/images/*.svg)
  file(GLOB flags CONFIGURE_DEPENDS ${QOR_NODE_MODULES}/flag-icons/flags/4x3/*.svg)
  if(NOT flags)
    message(FATAL_ERROR "Country flags are missing: run scripts/setup.sh (npm ci)")
  endif()

  set(files)
  foreach(file IN LISTS glyphs drawn)
    get_filename_component(name ${file} NAME)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS images/${name})
    list(APPEND files ${file})
  endforeach()
  foreach(file IN LISTS flags)
    get_filename_component(name ${file} NAME)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS images/country/${name})
    list(APPEND files ${file})
  endforeach()
  qt_add_resources(${target} qorapp_images PREFIX / FILES ${files})

  list(TRANSFORM QOR_CODE_SAMPLES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/assets/code_samples/
    OUTPUT_VARIABLE samples)
  qt_add_resources(${target} qorapp_code_samples PREFIX /code_samples
    BASE ${CMAKE_CURRENT_SOURCE_DIR}/assets/code_samples FILES ${samples})
endfunction()
