// The default scenario of the test game server: a tiny world that greets the
// player in colour, asks for a name and a password (with the echo off while
// the password is typed), logs the character in and feeds every panel, then
// answers a few commands. In game text a ';' starts a tag, so a literal one
// is written ";;". Answers start on a new line, as the client's echo of a
// command ends without one, and in the default colour, as channel messages
// leave theirs in force.
#include "scenario.h"

// Runs as a scenario for the parser in scenario.cpp: every line that is not an "on" rule is a
// step, played once and in order, each "wait" holding the steps until the player sends a line, and
// {wait1} carrying the name given at the first one into later text. The "on" lines are rules for
// later commands, matched as whole-line globs with no regard to case, so "quit -check" and "quit"
// never match each other and the last rule, "*", catches what nothing else does. Directions and
// "look" go to the map walker, not to these rules. The group rows repeat the hpbar numbers so both
// panels agree.
const char *const demo_world_scenario = R"SCENARIO(# palvent-testserver demo world
text "\e[1m\e[36m        ~ Sable Rune ~\e[0m\n\e[37mA small demo world served by palvent-testserver.\e[0m\n\nBy what name do you wish to be known? "
wait "*"
text "\nPassword: \xff\xfe\x01"
wait "*"
text "\xff\xfd\x01\n\e[32mWelcome to Sable Rune, {wait1}.\e[0m\n"
kvp uuid "SRDEMO-0000-4000-8000-000000000"
kvp login "{wait1}"
send hpbar hp=42 max_hp=50 mana=17 max_mana=30 move=80 max_move=80
send skystate outdoors=1 sky_visible=1 cloudy=0 minute_of_day=480 printed_time_of_day_string="8:00 am"
send iconbar unarmed=1
send room_terrain_metadata base_colour=0x808080,0x2060c0,0x30a030,0xd0b070,0x8a6a4a spare_colour=0,0,0,0,0 dark_colour=0,0,0,0,0 light_colour=0,0,0,0,0
walk start
text "Dusty roads lead \e[1m\e[32mnorth\e[0m, \e[1m\e[32meast\e[0m and \e[1m\e[32msouth\e[0m.\nType \e[1m\e[37mhelp\e[0m for the commands this world knows.\n"
text ";sxpp;400 90 0 0 0 0 0 0;expp;"
text ";sgroup;42 50 17 30 80 80 {wait1}\n30 40 0 0 60 60 Mira\n;egroup;"
text ";sbf1;look;ebf1;;sbf2;score;ebf2;"
text ";sb1;Look\nlook;eb1;;sb1t;Look around;eb1t;;sb2;Score\nscore;eb2;"
text ";sbf3;say hello;ebf3;;sb3;Who\nwho;eb3;;sb3t;Who is in the world;eb3t;"
send popup_window_create name="notes" display_name="Travel Notes" columns=40 lines=8 command="notes"
send popup_window_create name="who" display_name="Who Is Here" columns=30 lines=6 command="who"
text ";sappend;notes;eappend;\e[33mThe signpost reads: north - Highmoor, east - Bramblewood.\e[0m\n;sunappend;;eunappend;"
text ";sdivert;who;edivert;\e[1m\e[37mPlayers here:\e[0m\n  {wait1}\n  Mira\n;sundivert;;eundivert;"
send channelsend channel_name="gossip" sent_message="~HMira gossips: ~Gwelcome to the crossroads!"
send music channel_name="area" op=1 fadein=3000 fadeout=3000 loop=1
send music channel_name="area" op=10 filename="town_theme"
send channelsend channel_name="auction" sent_message="~HOld Tam auctions: ~Ya rusty lantern, 5 coins"
send channelsend channel_name="newbie" sent_message="~HGuide: ~Cpress the buttons on the right, or F1 and F2 below"
# The first fight plays out: the dummy's health falls, spells light their
# icons, friends join the group, experience grows; one friend leaves.
wait "fight"
text "\n\e[1m\e[31mA straw dummy attacks you!\e[0m\n"
kvp combat
send sound short_clip_filename="hit"
send iconbar unarmed=0 burning_hands=1
send enemyhp enemy_name="a straw dummy" hp_percent=100
sleep 1000
text "\n\e[0mYour burning hands scorch the dummy. Tobin joins your group.\n;sgroup;42 50 17 30 80 80 {wait1}\n30 40 0 0 60 60 Mira\n55 60 40 40 90 100 Tobin\n;egroup;"
send enemyhp enemy_name="a straw dummy" hp_percent=72
send hpbar hp=36 max_hp=50 mana=11 max_mana=30 move=78 max_move=80
sleep 1000
send iconbar burning_hands=1 shocking_grasp=1
text "\n\e[0mSparks leap from your fingers. Tobin's dog Rex follows him.\n;sgroup;36 50 11 30 78 80 {wait1}\n30 40 0 0 60 60 Mira\n55 60 40 40 90 100 Tobin\n12 20 0 0 30 30 -Rex-\n;egroup;"
send enemyhp enemy_name="a straw dummy" hp_percent=41
send hpbar hp=31 max_hp=50 mana=6 max_mana=30 move=77 max_move=80
sleep 1000
send iconbar burning_hands=1 shocking_grasp=1 sickening_touch=1
send enemyhp enemy_name="a straw dummy" hp_percent=12
send hpbar hp=29 max_hp=50 mana=2 max_mana=30 move=76 max_move=80
sleep 1000
text "\n\e[0mThe straw dummy falls apart. You gain experience.\n;sxpp;560 130 0 0 0 0 0 0;expp;"
send enemyhp enemy_name=""
kvp ncombat
send iconbar unarmed=1
sleep 2000
text "\n\e[0mMira leaves your group.\n;sgroup;29 50 2 30 76 80 {wait1}\n55 60 40 40 90 100 Tobin\n12 20 0 0 30 30 -Rex-\n;egroup;"

on "pvlwindow *" log "popup {args}"
on "f01" text "\n\e[1m\e[33mThe Crossroads\e[0m\nA weathered signpost leans over the meeting of three roads.\n"
on "f02" text "\n\e[0mYou are \e[1m\e[37m{wait1}\e[0m, a traveller of no renown.\n"
on "f03" text "\n\e[0m\e[32mYou say 'hello'\e[0m\n"
on "f03" send channelsend channel_name="chat" sent_message="~GYou say 'hello'"
on "notes" text ";sappend;notes;eappend;\e[33mYou read your notes again.\e[0m\n;sunappend;;eunappend;"
on "who" text ";sdivert;who;edivert;\e[1m\e[37mPlayers here:\e[0m\n  {wait1}\n  Mira\n;sundivert;;eundivert;"
on "help" text "\n\e[1m\e[37mCommands:\e[0m look, score, say <text>, north, east, south, west (n, ne, e, ...), up, down, fight, flee, sleep, wake, day, party, disband, drop, quit\n"
on "help" text "\e[0mSounds: \e[1m\e[37mlisten\e[0m, \e[1m\e[37mforest\e[0m and \e[1m\e[37mtown\e[0m change the music;; fights, doors and walls make noises.\n"
on "score" text "\n\e[0mYou are \e[1m\e[37m{wait1}\e[0m, a traveller of no renown.\nHealth \e[1m\e[32m42/50\e[0m  Mana \e[1m\e[34m17/30\e[0m  Moves \e[1m\e[33m80/80\e[0m\n"
on "score" send hpbar hp=42 max_hp=50 mana=17 max_mana=30 move=80 max_move=80
on "say *" text "\n\e[0m\e[32mYou say '{args}'\e[0m\n"
on "say *" send channelsend channel_name="chat" sent_message="~GYou say '{args}'"
on "fight" text "\n\e[1m\e[31mA straw dummy attacks you!\e[0m\n"
on "fight" kvp combat
on "fight" send sound short_clip_filename="hit"
on "fight" send enemyhp enemy_name="a straw dummy" hp_percent=70
on "flee" text "\n\e[0mYou back away from the dummy.\n"
on "flee" kvp ncombat
on "flee" send sound short_clip_filename="door"
on "flee" send enemyhp enemy_name=""
on "listen" text "\n\e[0mA bell rings somewhere, and rain begins to fall.\n"
on "listen" send sound short_clip_filename="chime"
on "listen" send sound short_clip_filename="rain"
on "forest" text "\n\e[0mYou think of the deep forest.\n"
on "forest" send music channel_name="area" op=10 filename="forest_theme"
on "town" text "\n\e[0mYou think of the town square.\n"
on "town" send music channel_name="area" op=10 filename="town_theme"
on "sleep" text "\n\e[0mYou lie down and fall asleep.\n"
on "sleep" send iconbar asleep=1
on "wake" text "\n\e[0mYou wake and stand up.\n"
on "wake" send iconbar unarmed=1
on "day" text "\n\e[0mThe sun and the moon race across the sky.\n"
on "day" skyday 100 10
on "party" text "\n\e[0mYour friends gather round.\n;sgroup;42 50 17 30 80 80 {wait1}\n30 40 0 0 60 60 Mira\n55 60 40 40 90 100 Tobin\n70 70 60 80 50 50 Ysolde\n12 20 0 0 30 30 -Rex-\n;egroup;"
on "disband" text "\n\e[0mYour group breaks up.\n;sgroup;;egroup;"
on "quit -check" text "\n\e[0mYou may leave safely from here.\n"
on "drop" text "\n\e[0mThe ground shakes and the world fades away...\n"
on "drop" close
on "quit" text "\n\e[1m\e[36mFarewell, {wait1}.\e[0m\n"
on "quit" kvp event "logoff"
on "quit" close
on "*" text "\n\e[0mHuh? (type \e[1m\e[37mhelp\e[0m)\n"
)SCENARIO";
