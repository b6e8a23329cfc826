import QtQuick
import Vesko.Design

// The kit's one text item. It always shows its text as plain text (text from the service or the
// user is never read as markup, and never fetches an image), and takes a named style: the font
// and the colour token of one kind of text. A view may still set `color` for a state of its own.
// It reads as static text with its own words unless the view says otherwise.
Text {
    id: root

    enum Style {
        Body,
        PageTitle,
        DialogTitle,
        CardTitle,
        DialogBody,
        ButtonLabel,
        EmptyState,
        RowTitle,
        RowDetail,
        Toast,
        AlertTitle,
        AlertBody,
        SmallButton,
        SmallButtonQuiet,
        SidebarAction,
        SidebarLink,
        NavTitle,
        NavTitleActive,
        AccountName,
        MenuEmail,
        MenuItem,
        TooltipTitle,
        TooltipBadge,
        TooltipDescription,
        AboutTitle,
        AboutVersion,
        AboutNote,
        SignInTitle,
        SignInCardTitle,
        SignInLabel,
        SignInField,
        SignInHint,
        SignInBody,
        SignInEmphasis,
        SignInMessage,
        SignInDivider,
        SignInLegal,
        SignInButton,
        SignInSocial,
        CodeDigit
    }

    property int textStyle: VeskoText.Body
    // Changes to the style's font for one use; set these, not `font.…`, which would replace the
    // style's font as a whole. (Any tracking, even 0, turns the font's kerning off.)
    property bool underline: false
    property real tracking: NaN

    textFormat: Text.PlainText
    font: {
        const face = priv.makeFont(root.textStyle)
        face.underline = root.underline
        if (!isNaN(root.tracking))
            face.letterSpacing = root.tracking
        return face
    }
    color: priv.color

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    QtObject {
        id: priv

        function tracked(face, tracking) {
            face.letterSpacing = tracking
            return face
        }

        // A new font value each time, so that the changes above never reach a shared one.
        function makeFont(style) {
            switch (style) {
            case VeskoText.PageTitle: return Theme.appFont("Satoshi-Bold", 22)
            case VeskoText.DialogTitle: return tracked(Theme.appFont("Satoshi-Bold", 16.8), -0.168)
            case VeskoText.CardTitle: return Theme.appFont("Satoshi-Bold", 16.8)
            case VeskoText.DialogBody: return Theme.appFont("Satoshi-Regular", 14.08)
            case VeskoText.ButtonLabel: return Theme.appFont("Satoshi-Medium", 13.6)
            case VeskoText.EmptyState: return Theme.appFont("Satoshi-Regular", 15)
            case VeskoText.RowTitle: return Theme.appFont("Satoshi-Medium", 15)
            case VeskoText.RowDetail: return Theme.appFont("Satoshi-Regular", 12.5)
            case VeskoText.Toast: return tracked(Theme.appFont("Satoshi-Medium", 13.5), -0.162)
            case VeskoText.AlertTitle: return tracked(Theme.variableFont("Inter-Regular", 14.5, 600, 14.5), -0.145)
            case VeskoText.AlertBody: return tracked(Theme.variableFont("Inter-Regular", 13, 450, 14), -0.078)
            case VeskoText.SmallButton: return Theme.variableFont("Inter-Regular", 12.5, 600, 14)
            case VeskoText.SmallButtonQuiet: return Theme.variableFont("Inter-Regular", 12.5, 500, 14)
            case VeskoText.SidebarAction: return tracked(Theme.variableFont("Inter-Regular", 14, 600, 14), -0.14)
            case VeskoText.SidebarLink: return Theme.variableFont("Inter-Regular", 13, 500, 14)
            case VeskoText.NavTitle: return tracked(Theme.variableFont("Inter-Regular", 14, 450, 14), -0.154)
            case VeskoText.NavTitleActive: return tracked(Theme.variableFont("Inter-Regular", 14, 600, 14), -0.154)
            case VeskoText.AccountName: return tracked(Theme.variableFont("Inter-Regular", 13, 600, 14), -0.13)
            case VeskoText.MenuEmail: return tracked(Theme.variableFont("Inter-Regular", 12.5, 500, 14), -0.125)
            case VeskoText.MenuItem: return tracked(Theme.variableFont("Inter-Regular", 13, 480, 14), -0.13)
            case VeskoText.TooltipTitle: return tracked(Theme.systemFont(12, Theme.fontWeight(600)), -0.12)
            case VeskoText.TooltipBadge: return tracked(Theme.systemFont(10, Theme.fontWeight(500)), 0.2)
            case VeskoText.TooltipDescription: return Theme.systemFont(11, Theme.fontWeight(400))
            case VeskoText.AboutTitle: return Theme.appFont("Satoshi-Bold", 18)
            case VeskoText.AboutVersion: return Theme.appFont("Satoshi-Regular", 13)
            case VeskoText.AboutNote: return Theme.appFont("Satoshi-Regular", 12)
            case VeskoText.SignInTitle: return tracked(Theme.appFont("Satoshi-Bold", 30), -0.6)
            case VeskoText.SignInCardTitle: return tracked(Theme.appFont("Satoshi-Bold", 21), -0.45)
            case VeskoText.SignInLabel: return Theme.appFont("Satoshi-Bold", 14)
            case VeskoText.SignInField: return Theme.appFont("Satoshi-Regular", 14)
            case VeskoText.SignInHint: return Theme.appFont("Satoshi-Regular", 14)
            case VeskoText.SignInBody: return Theme.appFont("Satoshi-Regular", 15)
            case VeskoText.SignInEmphasis: return Theme.appFont("Satoshi-Bold", 15)
            case VeskoText.SignInMessage: return Theme.appFont("Satoshi-Regular", 12.5)
            case VeskoText.SignInDivider: return tracked(Theme.appFont("Satoshi-Bold", 11), 0.8)
            case VeskoText.SignInLegal: return Theme.appFont("Satoshi-Regular", 13.5)
            case VeskoText.SignInButton: return Theme.appFont("Satoshi-Bold", 13.5)
            case VeskoText.SignInSocial: return Theme.appFont("Satoshi-Medium", 15)
            case VeskoText.CodeDigit: return Theme.appFont("Satoshi-Medium", 24)
            default: return Theme.appFont("Satoshi-Regular", 16)
            }
        }

        readonly property color color: {
            switch (root.textStyle) {
            case VeskoText.DialogBody:
            case VeskoText.SidebarLink:
            case VeskoText.AboutVersion:
                return Theme.neutral600
            case VeskoText.ButtonLabel:
            case VeskoText.NavTitle:
                return Theme.neutral700
            case VeskoText.EmptyState:
            case VeskoText.RowDetail:
            case VeskoText.AlertBody:
            case VeskoText.SmallButtonQuiet:
            case VeskoText.AboutNote:
                return Theme.neutral500
            case VeskoText.Toast:
            case VeskoText.AlertTitle:
            case VeskoText.MenuItem:
                return Theme.neutral900
            case VeskoText.SmallButton:
            case VeskoText.TooltipTitle:
                return Theme.onInk
            case VeskoText.NavTitleActive:
            case VeskoText.MenuEmail:
                return Theme.inkStrong
            case VeskoText.TooltipBadge:
                return Theme.neutral300
            case VeskoText.TooltipDescription:
                return Theme.neutral400
            case VeskoText.SignInTitle:
            case VeskoText.SignInCardTitle:
            case VeskoText.SignInLabel:
            case VeskoText.SignInField:
            case VeskoText.SignInBody:
            case VeskoText.SignInEmphasis:
            case VeskoText.SignInSocial:
            case VeskoText.CodeDigit:
                return Theme.signInInk
            case VeskoText.SignInHint:
            case VeskoText.SignInLegal:
                return Theme.signInInkMuted
            case VeskoText.SignInMessage:
                return Theme.signInDanger
            case VeskoText.SignInDivider:
                return Theme.signInInkFaint
            case VeskoText.SignInButton:
                return Theme.signInOnInk
            default:
                return Theme.ink
            }
        }
    }
}
