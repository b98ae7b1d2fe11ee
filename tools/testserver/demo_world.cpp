// The default scenario of the test game server: a tiny world that greets the
// player in colour, asks for a name and a password (with the echo off while
// the password is typed), logs the character in and feeds every panel, then
// answers a few commands. In game text a ';' starts a tag, so a literal one
// is written ";;". Answers start on a new line, as the client's echo of a
// command ends without one, and in the default colour, as channel messages
// leave theirs in force.
#include "scenario.h"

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
text ";sxpp;1250 5000 3 0 0 0 0 0;expp;"
text ";sgroup;42 50 17 30 80 80 {wait1}\n30 40 0 0 60 60 Mira\n;egroup;"
text ";sbf1;look;ebf1;;sbf2;score;ebf2;"
text ";sb1;Look\nlook;eb1;;sb1t;Look around;eb1t;;sb2;Score\nscore;eb2;"
send popup_window_create name="notes" display_name="Travel Notes" columns=40 lines=8 command="notes"
send channelsend channel_name="gossip" sent_message="~HMira gossips: ~Gwelcome to the crossroads!"

on "help" text "\n\e[1m\e[37mCommands:\e[0m look, score, say <text>, north, east, south, west (n, ne, e, ...), up, down, fight, flee, quit\n"
on "score" text "\n\e[0mYou are \e[1m\e[37m{wait1}\e[0m, a traveller of no renown.\nHealth \e[1m\e[32m42/50\e[0m  Mana \e[1m\e[34m17/30\e[0m  Moves \e[1m\e[33m80/80\e[0m\n"
on "score" send hpbar hp=42 max_hp=50 mana=17 max_mana=30 move=80 max_move=80
on "say *" text "\n\e[0m\e[32mYou say '{args}'\e[0m\n"
on "say *" send channelsend channel_name="chat" sent_message="~GYou say '{args}'"
on "fight" text "\n\e[1m\e[31mA straw dummy attacks you!\e[0m\n"
on "fight" kvp combat
on "fight" send enemyhp enemy_name="a straw dummy" hp_percent=70
on "flee" text "\n\e[0mYou back away from the dummy.\n"
on "flee" kvp ncombat
on "flee" send enemyhp enemy_name=""
on "quit -check" text "\n\e[0mYou may leave safely from here.\n"
on "quit" text "\n\e[1m\e[36mFarewell, {wait1}.\e[0m\n"
on "quit" kvp event "logoff"
on "quit" close
on "*" text "\n\e[0mHuh? (type \e[1m\e[37mhelp\e[0m)\n"
)SCENARIO";
