+ G-code RS274-NGC split (mm) (*.ngc)
+ RS274/NGC G-code as LinuxCNC reads it. Written for Zentu; edit a copy to suit a machine.
+ Comments must not hold parentheses, so the texts printed into them turn ( and ) into [ and ].

POST_NAME = "G-code RS274-NGC split (mm) (*.ngc)"
FILE_EXTENSION = "ngc"
UNITS = MM
LINE_ENDING = "[10]"
SUBSTITUTE = "([91])[93]"
RAPID_PLUNGE_TO_STARTZ = "YES"
TAPE_SPLITTING = 2000 200 "%s-%03d.ngc" 1 NO

+ Positions print only when they change; rates whenever they change.
VAR SPINDLE_SPEED = [S|A|S|1.0]
VAR FEED_RATE = [F|C|F|1.1]
VAR X_POSITION = [X|C|X|1.3]
VAR Y_POSITION = [Y|C|Y|1.3]
VAR Z_POSITION = [Z|C|Z|1.3]
VAR ARC_CENTRE_I_INC_POSITION = [I|A|I|1.3]
VAR ARC_CENTRE_J_INC_POSITION = [J|A|J|1.3]
VAR X_HOME_POSITION = [XH|A|X|1.3]
VAR Y_HOME_POSITION = [YH|A|Y|1.3]
VAR Z_HOME_POSITION = [ZH|A|Z|1.3]
VAR SAFE_Z_HEIGHT = [SAFEZ|A|Z|1.3]
VAR TOOL_NUMBER = [T|A||1.0]
VAR X_LENGTH = [XLENGTH|A||1.3]
VAR Y_LENGTH = [YLENGTH|A||1.3]
VAR Z_LENGTH = [ZLENGTH|A||1.3]

begin HEADER
"([TP_FILENAME])"
"([POST_NAME])"
"(Material X[XLENGTH] Y[YLENGTH] Z[ZLENGTH], Z zero on the [Z_ORIGIN])"
"(Toolpath [TOOLPATH_NAME])"
"(Tool [T]: [TOOLNAME])"
"G21 G90 G94 G17 G40 G49 G80"
"G91.1"
"T[T] M6"
"G0 [ZH]"
"G0 [XH] [YH]"
"[S] M3"

begin TOOLCHANGE
"G0 [SAFEZ]"
"M5"
"(Tool [T]: [TOOLNAME])"
"T[T] M6"
"[S] M3"

begin NEW_SEGMENT
"(Toolpath [TOOLPATH_NAME])"
"[S] M3"

begin INITIAL_RAPID_MOVE
"G0 [X] [Y] [Z]"

begin RAPID_MOVE
"G0 [X] [Y] [Z]"

begin FIRST_FEED_MOVE
"G1 [X] [Y] [Z] [F]"

begin FEED_MOVE
"G1 [X] [Y] [Z] [F]"

begin PLUNGE_MOVE
"G1 [X] [Y] [Z] [F]"

begin RETRACT_MOVE
"G0 [X] [Y] [Z]"

begin CW_ARC_MOVE
"G2 [X] [Y] [Z] [I] [J] [F]"

begin CCW_ARC_MOVE
"G3 [X] [Y] [Z] [I] [J] [F]"

begin FOOTER
"G0 [ZH]"
"G0 [XH] [YH]"
"M5"
"M30"
