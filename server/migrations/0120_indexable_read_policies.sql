-- Read policies in a form the planner can serve from indexes.
--
-- "col in (select f())" is planned as a hashed subplan tested against every row, so a
-- policy that ORs it with the owner's condition can only ever be a filter: every read of the
-- table scanned all of its rows, everyone's. "col = any (array(select f()))" builds the array
-- once per statement and is an ordinary condition on an indexed column, so the OR becomes a
-- BitmapOr over the owner's and the collection's indexes. The rules themselves (who sees
-- which rows) are unchanged; the helper functions still decide them.
--
-- Each policy is only rewritten from the exact rule it was created with. A rule found in any
-- other form was changed by a migration in between, and rewriting it from here would undo
-- that change silently, so the migration stops instead.

do $$
declare
  p record;
  current_rule text;
begin
  for p in
    select * from (values
      ('collections', 'collections_select',
       '((user_id = ( SELECT auth.uid() AS uid)) OR (id IN ( SELECT private.member_collection_ids() AS member_collection_ids)))',
       '((user_id = ( SELECT auth.uid() AS uid)) OR (id = ANY (ARRAY( SELECT private.member_collection_ids() AS member_collection_ids))))',
       $rule$user_id = (select auth.uid())
             or id = any (array(select private.member_collection_ids()))$rule$),
      ('bookmarks', 'bookmarks_select',
       '((user_id = ( SELECT auth.uid() AS uid)) OR ((deleted_at IS NULL) AND (collection_id IN ( SELECT private.readable_collection_ids() AS readable_collection_ids))))',
       '((user_id = ( SELECT auth.uid() AS uid)) OR ((deleted_at IS NULL) AND (collection_id = ANY (ARRAY( SELECT private.readable_collection_ids() AS readable_collection_ids)))))',
       $rule$user_id = (select auth.uid())
             or (deleted_at is null
                 and collection_id = any (array(select private.readable_collection_ids())))$rule$),
      ('collection_collaborators', 'collection_collaborators_select',
       '((user_id = ( SELECT auth.uid() AS uid)) OR (collection_id IN ( SELECT private.owned_collection_ids() AS owned_collection_ids)))',
       '((user_id = ( SELECT auth.uid() AS uid)) OR (collection_id = ANY (ARRAY( SELECT private.owned_collection_ids() AS owned_collection_ids))))',
       $rule$user_id = (select auth.uid())
             or collection_id = any (array(select private.owned_collection_ids()))$rule$))
      as v (table_name, policy_name, original, rewritten, rule)
  loop
    select pol.qual into current_rule
      from pg_catalog.pg_policies pol
     where pol.schemaname = 'public' and pol.tablename = p.table_name
       and pol.policyname = p.policy_name;
    if current_rule is not distinct from p.rewritten then
      continue;
    end if;
    if current_rule is distinct from p.original then
      raise exception 'policy % on public.% is not in the form this migration rewrites: %',
        p.policy_name, p.table_name, coalesce(current_rule, '(missing)');
    end if;
    execute pg_catalog.format('alter policy %I on public.%I using (%s)',
                              p.policy_name, p.table_name, p.rule);
  end loop;
end
$$;

-- A set-returning function is planned as 1,000 rows unless told otherwise, which makes the
-- membership array look unselective enough that a scan of, say, every user's favourites
-- seems cheaper than the caller's own rows. A user owns or belongs to a handful of
-- collections.
alter function private.owned_collection_ids() rows 10;
alter function private.member_collection_ids() rows 10;
alter function private.readable_collection_ids() rows 10;
alter function private.editable_collection_ids() rows 10;
