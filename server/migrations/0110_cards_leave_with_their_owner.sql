-- A card may sit only in a collection its owner can edit: the owner's own, or one the
-- owner is an editor of. The bookmarks trigger checks this when a card is placed; here it
-- also holds when the owner's membership ends or drops to viewer. Otherwise an editor
-- could invite a card's owner into a collection of their own, move the card there and
-- remove the owner again, keeping the card, its files and the right to change it for
-- good. The owner's cards leave such a collection and become unsorted; the owner keeps
-- them, nobody else reaches them through that collection any more.

create or replace function private.cards_follow_membership()
  returns trigger
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  if tg_op = 'UPDATE' and new.role = 'editor' then
    return null;
  end if;
  update public.bookmarks b
     set collection_id = null
   where b.user_id = old.user_id
     and b.collection_id = old.collection_id
     and not private.can_edit_collection_as(b.user_id, b.collection_id);
  return null;
end
$$;

revoke all on function private.cards_follow_membership() from public;

drop trigger if exists collection_collaborators_cards_follow on public.collection_collaborators;
create trigger collection_collaborators_cards_follow
  after delete or update of role on public.collection_collaborators
  for each row execute function private.cards_follow_membership();

-- Cards already left behind by an earlier removal go back to their owners.
update public.bookmarks b
   set collection_id = null
 where b.collection_id is not null
   and not private.can_edit_collection_as(b.user_id, b.collection_id);
