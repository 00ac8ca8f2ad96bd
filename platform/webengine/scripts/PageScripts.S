/* The page scripts built into the library, each ended by a NUL (see
   PageScripts.h). Assembled with this folder on the include path. */
    .section .rodata
    .balign 16

    .global kvScriptFrames
    .hidden kvScriptFrames
kvScriptFrames:
    .incbin "frames.js"
    .byte 0

    .global kvScriptResend
    .hidden kvScriptResend
kvScriptResend:
    .incbin "resend.js"
    .byte 0

    .global kvScriptNavigateFrame
    .hidden kvScriptNavigateFrame
kvScriptNavigateFrame:
    .incbin "navigate_frame.js"
    .byte 0

    .global kvScriptSendForm
    .hidden kvScriptSendForm
kvScriptSendForm:
    .incbin "send_form.js"
    .byte 0

    .global kvScriptObserver
    .hidden kvScriptObserver
kvScriptObserver:
    .incbin "observer.js"
    .byte 0

    .global kvScriptHostObjects
    .hidden kvScriptHostObjects
kvScriptHostObjects:
    .incbin "host_objects.js"
    .byte 0

    .global kvScriptBoxTexts
    .hidden kvScriptBoxTexts
kvScriptBoxTexts:
    .incbin "box_texts.js"
    .byte 0

    .section .note.GNU-stack,"",@progbits
